#pragma once
// Colour themes of the script editor: the four built-in themes, their settings node, the
// highlighters they colour, and the theme window TThemeForm ("Цвета скриптов").
#include "ScriptTypes.h"

#include <QDialog>
#include <QFont>
#include <QFrame>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTabBar;
class QsciScintilla;

namespace platform::script::ui {
class ScriptLexer;
}

void InitializeThemes(TScriptThemes &themes);
void DeinitializeThemes(TScriptThemes &themes);
void ReadThemesXML(TScriptThemes &themes, pugi::xml_node node);
void SaveThemesXML(const TScriptThemes &themes, pugi::xml_node node);
void InitPresets(TScriptPresets &presets);
void DeInitPresets(TScriptPresets &presets);
// A theme's font for the text editor (sized in points, as the editor takes it).
QFont ThemeFont(const TFont &font);
// Each attribute of the highlighter gets the field at the same position of its language's list.
void ThemeToHighlight(const TScriptTheme &theme, platform::script::ui::ScriptLexer &highlighter);
// The theme window on the tab; true when confirmed (themes then hold the window's copies).
bool ManageThemes(TScriptThemes &themes, int tabIndex);

// A colour panel of the theme window: a mouse button pressed on it picks its colour.
class TColorPanel : public QFrame {
    Q_OBJECT
  public:
    TColorPanel(int32_t color, QWidget *parent);
    int32_t Color;
    void SetMark(const QString &mark);
    QString Mark() const { return mark_; }
  signals:
    void picked(Qt::MouseButton button);

  protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

  private:
    QString mark_;
};

class TThemeForm : public QDialog {
    Q_OBJECT
  public:
    TThemeForm(const TScriptThemes &themes, int tabIndex, QWidget *parent = nullptr);

    TScriptThemes Themes; // the window's copies
    TScriptPresets Presets;

    QTabBar *Tabs;
    QsciScintilla *Sample;
    QListWidget *Elements;
    QListWidget *PresetList;
    std::vector<TColorPanel *> Panels;
    QCheckBox *Bold;
    QCheckBox *Italic;
    QCheckBox *Underline;
    QPushButton *FontButton;
    QPushButton *OkButton;
    QPushButton *CancelButton;

    int Tab() const;
    void ShowTab(int tab);
    void ShowField();
    // Applies a preset to the current theme (fields of the same name only).
    void ApplyPreset(int preset);
    void PanelPicked(int panel, Qt::MouseButton button);

  private:
    platform::script::ui::ScriptLexer *lexer_ = nullptr;
    bool filling_ = false;
    THighlightField *currentField();
    void styleChanged();
};
