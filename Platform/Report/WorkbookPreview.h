#pragma once
// The print preview of a workbook: the pages of the active worksheet (tabs when there are two or
// more), the active page, scale modes, mouse tools, page navigation with an "allowed now" query
// per action, and the multi-page chooser button. The preview windows (tool bars, captions, stored
// settings) belong to their programs; they drive this widget.
#include "Platform/Report/Paginator.h"

#include <QAbstractScrollArea>
#include <QToolButton>
#include <optional>
#include <vector>

class QLabel;

namespace platform::report {

class WorksheetTabs;

class WorkbookPreview : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(int scaleMode READ scaleModeValue WRITE setScaleModeValue)
    Q_PROPERTY(double scalePercent READ scalePercent WRITE setScalePercent)
  public:
    enum ScaleMode { ScalePercent = 0, ScalePageWidth = 1, ScaleWholePage = 2, ScaleTwoPages = 3, ScaleMultiPage = 4 };
    enum MouseTool { ToolNone = 0, ToolHand = 1, ToolZoomIn = 2, ToolZoomOut = 3 };
    enum class Action {
        Print,
        PageSetup,
        ZoomPercent,
        ZoomPageWidth,
        ZoomWholePage,
        ZoomTwoPages,
        MultiPage,
        FirstPage,
        PriorPage,
        NextPage,
        LastPage
    };

    explicit WorkbookPreview(QWidget *parent = nullptr);
    ~WorkbookPreview() override;

    // The workbook shown (not owned; it must outlive the binding or be unbound with nullptr).
    void setWorkbook(Workbook *workbook);
    Workbook *workbook() const { return m_workbook; }

    int activeWorksheet() const { return m_sheet; }
    void setActiveWorksheet(int index);
    Worksheet *activeSheet() const;

    int pageCount() const;
    int activePage() const { return m_page; }
    void setActivePage(int page);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    ScaleMode scaleMode() const { return m_mode; }
    void setScaleMode(ScaleMode mode);
    // The zoom in percent: the percent mode's own value, or what the other modes work out.
    double scalePercent() const { return m_zoom * 100; }
    // The percent mode's zoom (10 to 500); it applies while the percent mode is on.
    void setScalePercent(double percent);
    int multiPageColumns() const { return m_multiColumns; }
    int multiPageRows() const { return m_multiRows; }
    // Shows columns x rows pages at once (the multi-page mode).
    void setMultiPage(int columns, int rows);

    MouseTool mouseTool() const { return m_tool; }
    void setMouseTool(MouseTool tool);

    bool isActionAllowed(Action action) const;
    // The preview's own requests, answered by the window that shows it.
    void requestPrint();
    void requestPageSetup();

    // The active worksheet's pages; a page's rectangle in viewport coordinates.
    const PageLayout *pageLayout() const;
    QRect pageRect(int page) const;

  signals:
    void activePageChanged(int page);
    void activeWorksheetChanged(int index);
    void pageCountChanged(int count);
    void scaleChanged(double percent);
    void scaleModeChanged(int mode);
    void mouseToolChanged(int tool);
    void printRequested();
    void pageSetupRequested();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    struct SheetPages {
        SheetGeometry geometry;
        PageLayout layout;
    };
    int scaleModeValue() const { return m_mode; }
    void setScaleModeValue(int mode) { setScaleMode(static_cast<ScaleMode>(mode)); }
    const SheetPages *pages() const;
    void workbookChanged();
    void rebuildTabs();
    void placeTabs();
    void relayout();
    int columnsPerRow() const;
    QPointF pageOrigin(int page) const; // content coordinates
    int pageAt(QPoint viewportPos) const;
    void scrollToPage(int page);
    void updateCursor();
    void zoomAt(QPoint viewportPos, double factor);
    void setPageInternal(int page, bool scroll);

    Workbook *m_workbook = nullptr;
    int m_listener = 0;
    int m_sheet = -1;
    int m_page = 0;
    int m_lastCount = -1;
    ScaleMode m_mode = ScalePercent;
    double m_percent = 100;
    double m_zoom = 1;
    int m_multiColumns = 2, m_multiRows = 2;
    MouseTool m_tool = ToolNone;
    mutable std::vector<std::optional<SheetPages>> m_cache;
    QSizeF m_content;     // content size in viewport pixels
    double m_offsetX = 0; // centring of narrow content
    bool m_scrolling = false;
    QPoint m_dragStart;
    QPoint m_dragScroll;
    bool m_dragging = false;
    WorksheetTabs *m_tabs;
};

// The multi-page chooser: a tool button whose pop-up offers a grid of pages; hovering shows
// "Страниц: %d x %d" (columns x rows), outside the grid "Закрыть"; a click on the grid chooses.
class MultiPageButton : public QToolButton {
    Q_OBJECT
  public:
    explicit MultiPageButton(QWidget *parent = nullptr);
    ~MultiPageButton() override;

    // The preview that gets the chosen layout (may be none: pagesChosen alone).
    void setPreview(WorkbookPreview *preview) { m_preview = preview; }
    const QString &pagesCaption() const { return m_pagesCaption; }
    void setPagesCaption(const QString &caption) { m_pagesCaption = caption; }
    const QString &closeCaption() const { return m_closeCaption; }
    void setCloseCaption(const QString &caption) { m_closeCaption = caption; }

    void showPopup();
    QWidget *popup() const;
    QString popupCaption() const;

  signals:
    void pagesChosen(int columns, int rows);

  private:
    friend class MultiPagePopup;
    void choose(int columns, int rows);
    WorkbookPreview *m_preview = nullptr;
    QString m_pagesCaption = QStringLiteral("Страниц: %d x %d");
    QString m_closeCaption = QStringLiteral("Закрыть");
    class MultiPagePopup *m_popup = nullptr;
};

} // namespace platform::report
