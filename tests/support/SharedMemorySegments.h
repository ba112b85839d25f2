#pragma once

#include <QtGlobal>

namespace testing_support {

// The shared-memory segments this process holds of at least the given size, as the
// kernel lists them: pooled segments stay attached, freed ones disappear once the
// server has let go of them too.
int segmentsOfThisProcess(qsizetype minimumSize);

}  // namespace testing_support
