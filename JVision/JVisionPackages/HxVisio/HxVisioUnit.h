#pragma once
// The Visio viewer object THxVisio over TViewer, which shows the drawing SRC names: read with
// libvisio into SVG (librevenge's SVG drawing generator) once per change of SRC, its first page
// drawn fitted into the control with its proportions kept. A file libvisio cannot read (or one
// above 64 MiB) shows a plain frame with the file's base name and "Рисунок Visio не может быть
// показан".
#include "ViewerCommon.h"

#include <QByteArray>
#include <QImage>
#include <memory>

class QSvgRenderer;

namespace hxvisio {
extern viewer::THost Host;
extern std::function<void()> ProbeControl;
bool RegisterHxVisioClass(TRegisterMOClassProc registerProc, TJVControl *host);
void ReleaseHost();

constexpr qint64 kMaxDrawingSize = 64ll * 1024 * 1024;
// The SVG of a drawing's first page; empty (and the reason in error) when it cannot be read.
QByteArray DrawingToSvg(const QString &path, QString *error = nullptr);
} // namespace hxvisio

class TViewer : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString SRC READ GetSRC WRITE SetSRC)
  public:
    explicit TViewer(QWidget *owner);
    ~TViewer() override;

    QString GetSRC() const { return src_; }
    void SetSRC(const QString &path);
    // True while a drawing is shown.
    bool HasDrawing() const;
    // The drawing as it is painted at the control's size (tests sample its pixels).
    QImage Rendered() const;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QString src_;
    std::unique_ptr<QSvgRenderer> renderer_;
    bool failed_ = false;
};

class THxVisio : public TViewer, public IMOProperties, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOProperties IMOAdjust)
    Q_PROPERTY(QString Visio_FileName READ GetVisio_FileName WRITE SetVisio_FileName)
  public:
    Q_INVOKABLE explicit THxVisio(QWidget *owner);

    QString GetVisio_FileName() const { return fileName_; }
    void SetVisio_FileName(const QString &name);
    const QString &Hint() const { return hint_; }

    void GetPublishedMOPropList(TMOPropList &) override {}
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override {}
    void SetAdjustMode() override {}
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override {}

  private:
    QString fileName_;
    QString hint_;
};
