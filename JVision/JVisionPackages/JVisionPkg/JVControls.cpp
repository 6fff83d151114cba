#include "JVControls.h"

#include <QApplication>
#include <QCursor>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>

QFont TFont::toQFont() const {
    QFont f(Name);
    // -MulDiv(Size, 96, 72): the pixel height at 96 pixels per inch, rounded half away from zero.
    const int pixels = static_cast<int>(std::lround(std::abs(Size) * 96.0 / 72.0));
    f.setPixelSize(pixels > 0 ? pixels : 1);
    f.setBold(Style.testFlag(fsBold));
    f.setItalic(Style.testFlag(fsItalic));
    f.setUnderline(Style.testFlag(fsUnderline));
    f.setStrikeOut(Style.testFlag(fsStrikeOut));
    return f;
}

void TFont::assignQFont(const QFont &font) {
    Name = font.family();
    if (font.pointSizeF() > 0)
        Size = static_cast<int>(std::lround(font.pointSizeF()));
    else if (font.pixelSize() > 0)
        Size = static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0));
    TFontStyles s;
    s.setFlag(fsBold, font.bold());
    s.setFlag(fsItalic, font.italic());
    s.setFlag(fsUnderline, font.underline());
    s.setFlag(fsStrikeOut, font.strikeOut());
    Style = s;
}

TControl::TControl(QWidget *owner) : QWidget(owner) { JVMOI::RegisterTypes(); }
TControl::~TControl() = default;

namespace JVMOI {

void RegisterTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<TColor>("TColor");
        qRegisterMetaType<TFont>("TFont");
        qRegisterMetaType<TFont::TFontStyles>("TFont::TFontStyles");
        QMetaType::registerConverter<TColor, int>([](TColor c) { return static_cast<int>(c.Value); });
        QMetaType::registerConverter<int, TColor>([](int v) { return TColor(v); });
        QMetaType::registerConverter<TColor, qlonglong>([](TColor c) { return static_cast<qlonglong>(c.Value); });
        QMetaType::registerConverter<qlonglong, TColor>(
            [](qlonglong v) { return TColor(static_cast<int32_t>(v)); });
        QMetaType::registerConverter<TColor, QString>([](TColor c) { return QString::number(c.Value); });
    });
}

namespace {
std::mutex cursorLock;
std::array<std::optional<QCursor>, kLastScreenCursor + 1> cursors;
} // namespace

void SetScreenCursor(int index, const QCursor &cursor) {
    if (index < kFirstScreenCursor || index > kLastScreenCursor)
        return;
    std::lock_guard<std::mutex> guard(cursorLock);
    cursors[static_cast<size_t>(index)] = cursor;
}

QCursor ScreenCursor(int index) {
    if (index < kFirstScreenCursor || index > kLastScreenCursor)
        return QCursor(Qt::ArrowCursor);
    std::lock_guard<std::mutex> guard(cursorLock);
    const auto &c = cursors[static_cast<size_t>(index)];
    return c ? *c : QCursor(Qt::ArrowCursor);
}

void SetControlCursor(QWidget *widget, int index) {
    if (widget)
        widget->setCursor(ScreenCursor(index));
}

void SetGlobalCursor(int index) {
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(ScreenCursor(index));
}

void RestoreGlobalCursor() {
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

} // namespace JVMOI
