#pragma once

#include <QImage>
#include <QSize>

namespace bench {

// A deterministic picture with the texture of a photograph: smooth colour fields of
// several scales over gradients, with a fine grain, so no stretch of it is uniform.
QImage photoPattern(QSize size);

}  // namespace bench
