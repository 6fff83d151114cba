#pragma once
// The bottom dock site of the main window: extension windows are its pages. A page dragged off the
// tab strip floats as a tool window that stays on top (refused while the site is locked); a
// floating window dropped back on the tab strip becomes a page again.
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <vector>

class TBottomDockSite : public QTabWidget {
    Q_OBJECT
  public:
    explicit TBottomDockSite(QWidget *parent = nullptr);

    // True while windows may not leave the site (the project option).
    std::function<bool()> Locked;
    // Where a floating window is dropped to dock while the site has no page (global coordinates).
    std::function<QRect()> EmptyDropArea;

    // Takes the page out as a floating window at its place on the screen; false while locked.
    bool UndockPage(int index);
    // Makes a window that floated off this site a page again.
    void DockFloating(QWidget *window);
    // The area a floating window is dropped on to dock (global coordinates).
    QRect DropArea() const;
    // Windows that floated off this site and still float.
    std::vector<QWidget *> FloatingWindows() const;

  signals:
    void pagesChanged();

  protected:
    void tabInserted(int) override { emit pagesChanged(); }
    void tabRemoved(int) override { emit pagesChanged(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void dropCheck();

    int pressedTab_ = -1;
    QPoint pressPoint_;
    QPointer<QWidget> dragged_; // a window undocked by the running drag, following the mouse
    QPoint dragOffset_;
    std::vector<QPointer<QWidget>> floating_;
    QTimer dropTimer_;
};
