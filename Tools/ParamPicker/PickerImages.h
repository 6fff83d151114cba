#pragma once
// The picker's image list: the icons behind the image indexes of the browse tree.
#include <QIcon>
#include <QList>

namespace parampicker {

// Built on first use; call on the main thread of a widget application.
const QList<QIcon> &pickerImages();

} // namespace parampicker
