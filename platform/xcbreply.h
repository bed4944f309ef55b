#pragma once
// Owns a reply of libxcb, which allocates them with malloc.

#include <cstdlib>
#include <memory>

namespace ziruded {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

}  // namespace ziruded
