#include "JVViewCells.h"

#include <QAbstractItemView>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace JVMOI {

namespace {

bool cellsKept = true;

// The pictures by key, dropped all at once when they reach their size.
class CellPictures {
  public:
    const QImage *find(const QByteArray &key) const {
        const auto it = pictures_.constFind(key);
        return it == pictures_.cend() ? nullptr : &*it;
    }
    const QImage &add(const QByteArray &key, QImage picture) {
        const qsizetype bytes = picture.sizeInBytes() + key.size();
        if (bytes_ + bytes > kBytes) {
            pictures_.clear();
            bytes_ = 0;
        }
        bytes_ += bytes;
        return *pictures_.insert(key, std::move(picture));
    }
    // A small number for each font, style and style sheet met (the key holds the numbers).
    int fontNumber(const QFont &font) { return numberOf(fonts_, font); }
    int styleNumber(const QString &style) { return numberOf(styles_, style); }

  private:
    template <typename T>
    int numberOf(std::vector<T> &seen, const T &value) {
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i] == value)
                return int(i);
        if (seen.size() >= 256) { // the numbers start again, and so do the pictures
            seen.clear();
            pictures_.clear();
            bytes_ = 0;
        }
        seen.push_back(value);
        return int(seen.size() - 1);
    }
    static constexpr qsizetype kBytes = 16 << 20;
    QHash<QByteArray, QImage> pictures_;
    qsizetype bytes_ = 0;
    std::vector<QFont> fonts_;
    std::vector<QString> styles_;
};

CellPictures &cellPictures() {
    static CellPictures pictures;
    return pictures;
}

// Everything of the option and the painter a cell's picture depends on, besides the text.
struct CellKey {
    int32_t fields[24];
    QRgb colors[4];
    qint64 icon;
    QRgb palette[2][13];
};

// The picture of the cell, made when it is not kept yet; none where a picture cannot stand for
// the drawing.
const QImage *pictureOf(QPainter *painter, const QStyleOptionViewItem &o, const QString &what,
                        const std::function<void(QPainter *)> &paint) {
    const auto *view = qobject_cast<const QAbstractItemView *>(o.widget);
    const QPaintDevice *device = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    if (!view || !device || device->devType() != QInternal::Image || !view->viewport()->autoFillBackground())
        return nullptr;
    // Row panels (alternate rows, selected rows, the row under the pointer) are drawn under the cells.
    if ((o.features & QStyleOptionViewItem::Alternate) ||
        (o.state & (QStyle::State_Selected | QStyle::State_MouseOver)))
        return nullptr;
    const QImage::Format format = static_cast<const QImage *>(device)->format();
    const QBrush background = view->viewport()->palette().brush(view->viewport()->backgroundRole());
    const QTransform &t = painter->deviceTransform();
    if (background.style() != Qt::SolidPattern || background.color().alpha() != 255 || o.rect.isEmpty() ||
        qint64(o.rect.width()) * o.rect.height() > 256 * 1024 || device->devicePixelRatio() != 1 ||
        t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        painter->opacity() != 1 || painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    CellPictures &pictures = cellPictures();
    CellKey k;
    std::memset(&k, 0, sizeof k); // the padding too: the bytes are the key
    const int32_t fields[] = {int32_t(o.displayAlignment),
                              o.rect.width(),
                              o.rect.height(),
                              int32_t(o.state),
                              int32_t(o.features),
                              int32_t(o.viewItemPosition),
                              int32_t(o.checkState),
                              int32_t(o.textElideMode),
                              o.showDecorationSelected,
                              o.decorationSize.width(),
                              o.decorationSize.height(),
                              int32_t(o.decorationPosition),
                              int32_t(o.decorationAlignment),
                              int32_t(o.direction),
                              int32_t(format),
                              int32_t(o.backgroundBrush.style()),
                              int32_t(painter->layoutDirection()),
                              int32_t(painter->renderHints()),
                              int32_t(painter->pen().style()),
                              int32_t(painter->brush().style()),
                              pictures.fontNumber(o.font),
                              pictures.fontNumber(painter->font()),
                              pictures.styleNumber(view->style()->name() + QLatin1Char('\n') + view->styleSheet()),
                              int32_t(o.palette.currentColorGroup())};
    std::copy(std::begin(fields), std::end(fields), k.fields);
    k.colors[0] = background.color().rgba();
    k.colors[1] = o.backgroundBrush.color().rgba();
    k.colors[2] = painter->pen().color().rgba();
    k.colors[3] = painter->brush().color().rgba();
    k.icon = o.icon.isNull() ? 0 : o.icon.cacheKey();
    static constexpr QPalette::ColorRole roles[13] = {
        QPalette::Text,   QPalette::HighlightedText, QPalette::Highlight, QPalette::Base,  QPalette::AlternateBase,
        QPalette::Window, QPalette::WindowText,      QPalette::Button,    QPalette::ButtonText, QPalette::Light,
        QPalette::Dark,   QPalette::Mid,             QPalette::Shadow};
    // The styles draw a cell in the group its state gives, or in the palette's current one.
    const QPalette::ColorGroup group = !(o.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (o.state & QStyle::State_Active) ? QPalette::Active
                                                                          : QPalette::Inactive;
    for (int r = 0; r < 13; ++r) {
        k.palette[0][r] = o.palette.color(group, roles[r]).rgba();
        k.palette[1][r] = o.palette.color(roles[r]).rgba();
    }
    QByteArray key(reinterpret_cast<const char *>(&k), sizeof k);
    key.append(reinterpret_cast<const char *>(what.constData()), what.size() * qsizetype(sizeof(QChar)));
    if (const QImage *kept = pictures.find(key))
        return kept;
    QImage picture(o.rect.size(), format);
    picture.fill(background.color());
    {
        QPainter q(&picture);
        q.setRenderHints(painter->renderHints());
        q.setLayoutDirection(painter->layoutDirection());
        q.setFont(painter->font());
        q.setPen(painter->pen());
        q.setBrush(painter->brush());
        q.translate(-o.rect.topLeft());
        paint(&q);
    }
    return &pictures.add(key, std::move(picture));
}

} // namespace

void PaintViewCell(QPainter *painter, const QStyleOptionViewItem &option, const QString &what,
                   const std::function<void(QPainter *)> &paint) {
    if (const QImage *picture = cellsKept ? pictureOf(painter, option, what, paint) : nullptr)
        painter->drawImage(option.rect.topLeft(), *picture);
    else
        paint(painter);
}

void SetViewCellsKept(bool kept) { cellsKept = kept; }

void TKeptCellsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    PaintViewCell(painter, o, QStringLiteral("standard\x02") + o.text,
                  [&](QPainter *p) { QStyledItemDelegate::paint(p, option, index); });
}

} // namespace JVMOI
