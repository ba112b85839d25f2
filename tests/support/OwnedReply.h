#pragma once

#include <cstdlib>
#include <memory>

namespace testing_support {

// An xcb reply, freed with the pointer.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

}  // namespace testing_support
