/*
 * Shows Visio drawings by converting them to SVG and rendering that, and registers the object with
 * its host. A file name set on THxVisio is checked and resolved to a full path, SetSRC turns the
 * file into a renderer through DrawingToSvg, and paintEvent draws the result. The host's services
 * sit in the shared Host, which registration fills and the file check and the property form use,
 * so registration comes first.
 */
#include "HxVisioUnit.h"

#include "HxVisioProp.h"

#include "Platform/Gdi/Gdi.h"
#include "Platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

#include <libvisio/libvisio.h>
#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>

namespace hxvisio {

viewer::THost Host;
// A variable rather than a fixed call, so the probe can be replaced. By default it creates and
// destroys a viewer without an owner.
std::function<void()> ProbeControl = [] { TViewer probe(nullptr); };

void ReleaseHost() {
    Host = {};
}

// The services are gathered in a local copy and published only once all four are there, so Host is
// either complete or empty. A null host leaves the earlier services in place. A null registerProc
// fails only after Host has been filled.
bool RegisterHxVisioClass(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (!viewer::ProbeControl(ProbeControl, QStringLiteral("MS Visio Viewer"), QStringLiteral("HxVisio")))
            return false;
        if (host) {
            // A host that lacks a service leaves none of the previous host's.
            Host = {};
            viewer::THost h;
            h.OpenDialog = host->GetInterface<IJVOpenDialog>();
            if (!h.OpenDialog)
                return false;
            h.ProjectInfo = host->GetInterface<IJVProjectInfo>();
            if (!h.ProjectInfo)
                return false;
            h.Transparency = host->GetInterface<IJVTransparency>();
            if (!h.Transparency)
                return false;
            h.LoadErrors = host->GetInterface<IJVMnemoLoadErrors>();
            if (!h.LoadErrors)
                return false;
            Host = h;
        }
        if (!registerProc)
            return false;
        QIcon icon(QStringLiteral(":/HxVisio/icons/HXVISIOICON.png"));
        return registerProc(TGUID::parse("{D151714D-EF33-42CF-B202-81EB3B43F7B0}"), &THxVisio::staticMetaObject,
                            QStringLiteral("MS Visio Viewer"), QStringLiteral("Microsoft Visio Viewer"), &icon,
                            QStringLiteral("Дополнительные"));
    } catch (...) {
        return false;
    }
}

// Returns the first page as an SVG document, or an empty array with the reason in error, which may
// be null. Exceptions from the libraries are turned into such a reason too.
QByteArray DrawingToSvg(const QString &path, QString *error) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("no file"));
    // Checked before the file is opened, so an oversized drawing costs no parsing.
    if (info.size() > kMaxDrawingSize)
        return fail(QStringLiteral("larger than 64 MiB"));
    try {
        const QByteArray name = QFile::encodeName(path);
        librevenge::RVNGFileStream input(name.constData());
        if (!libvisio::VisioDocument::isSupported(&input))
            return fail(QStringLiteral("not a Visio drawing"));
        librevenge::RVNGStringVector pages;
        librevenge::RVNGSVGDrawingGenerator generator(pages, "");
        if (!libvisio::VisioDocument::parse(&input, &generator) || pages.empty())
            return fail(QStringLiteral("the drawing does not parse"));
        // The generator's page text gets an XML declaration put in front, so the renderer receives
        // a whole document.
        QByteArray svg("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        svg += QByteArray(pages[0].cstr());
        return svg;
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    } catch (...) {
        return fail(QStringLiteral("the drawing does not parse"));
    }
}

} // namespace hxvisio

TViewer::TViewer(QWidget *owner) : TControl(owner) {}

TViewer::~TViewer() = default;

// Setting the path already held does nothing, not even after a failed load. An empty path drops
// the drawing without counting as a failure, which keeps the error text off the control.
void TViewer::SetSRC(const QString &path) {
    if (path == src_)
        return;
    src_ = path;
    renderer_.reset();
    failed_ = false;
    if (!path.isEmpty()) {
        QString error;
        const QByteArray svg = hxvisio::DrawingToSvg(path, &error);
        if (!svg.isEmpty()) {
            renderer_ = std::make_unique<QSvgRenderer>(svg);
            if (!renderer_->isValid()) {
                renderer_.reset();
                error = QStringLiteral("the SVG of the drawing is not valid");
            }
        }
        if (!renderer_) {
            failed_ = true;
            platform::log::info("HxVisio: " + path.toStdString() + ": " + error.toStdString());
        }
    }
    update();
}

bool TViewer::HasDrawing() const {
    return renderer_ != nullptr;
}

// Always returns an image of the control's size, plain white when there is nothing to draw. In a
// 200 by 200 control a 400 by 200 drawing is scaled to 200 by 100 and placed at (0, 50).
QImage TViewer::Rendered() const {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    if (!renderer_ || width() <= 0 || height() <= 0)
        return image;
    // Fitted into the control, proportions kept, centred.
    QSizeF s = renderer_->viewBoxF().size();
    // An SVG without a usable view box would give no proportions to scale by, so its default size
    // is used.
    if (s.isEmpty())
        s = renderer_->defaultSize();
    QSizeF fitted = s.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF box(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter p(&image);
    renderer_->render(&p, box);
    return image;
}

void TViewer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    platform::gdi::PainterCanvas canvas(painter);
    namespace gdi = platform::gdi;
    if (renderer_) {
        canvas.Draw(0, 0, Rendered());
        return;
    }
    canvas.SetBrush({platform::color::clWhite, gdi::BrushStyle::Solid});
    canvas.SetPen({platform::color::clGray, 1, gdi::PenStyle::Solid});
    canvas.Rectangle(0, 0, width(), height());
    // With no file there is just the empty frame; the name and message below appear only after a
    // failed load.
    if (!failed_)
        return;
    gdi::Font font;
    font.Color = platform::color::clBlack;
    canvas.SetFont(font);
    canvas.SetBrushClear();
    const QString name = QFileInfo(src_).fileName();
    canvas.TextRect(2, 2, width() - 2, height() - 2, 6, 6, name);
    canvas.TextRect(2, 2, width() - 2, height() - 2, 6, 6 + canvas.TextHeight(name) + 2,
                    QStringLiteral("Рисунок Visio не может быть показан"));
}

THxVisio::THxVisio(QWidget *owner) : TViewer(owner) {
    resize(200, 200);
}

void THxVisio::GetStoredMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("Visio_FileName"), QStringLiteral("Имя файла"));
}

void THxVisio::SetVisio_FileName(const QString &name) {
    setToolTip(QString());
    hint_.clear();
    // Stored before the check, so the property keeps the name as given even if the file is not
    // found. The resolved path goes to SetSRC alone, and the reason for a failure becomes the
    // tooltip.
    fileName_ = name;
    QString full;
    if (!viewer::CheckFile(this, name, hxvisio::Host, QStringLiteral("MS Visio Viewer"), full, hint_)) {
        setToolTip(hint_);
        return;
    }
    SetSRC(full);
}

bool THxVisio::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    return hxvisio::ShowPropForm(this, adding, x, y);
}
