#pragma once
// The kit's reference-counted pointer. Counts are atomic, so records can be shared between the
// threads that list and download and the windows that show them.
#include <memory>

namespace nsSmartPointer {

template <typename T>
using RCIPtr = std::shared_ptr<T>;

}  // namespace nsSmartPointer
