#include "Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace testing_support {

std::string grabToPng(QWidget *widget, std::string_view name) {
    if (!widget)
        return {};
    QString dir = QString(VERAN_BIN_DIR) + "/../screenshots";
    QDir().mkpath(dir);
    QString path = QDir(dir).absoluteFilePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + ".png");
    if (!widget->isVisible())
        widget->show();
    QPixmap pixmap = widget->grab();
    return pixmap.save(path, "PNG") ? path.toStdString() : std::string();
}

} // namespace testing_support
