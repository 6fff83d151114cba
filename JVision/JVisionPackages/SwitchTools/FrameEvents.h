#pragma once
// The change callback every property frame hands to its owning form: the frame that changed.
#include <functional>

class QObject;

namespace switchtools {

using TFrameChangeEvent = std::function<void(QObject *sender)>;

} // namespace switchtools
