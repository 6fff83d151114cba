/*
 * Edits one report button through a dialog: its looks, the actions on the formed report and the
 * report itself, picked from the project's report tree. The constructor builds the widgets, fills
 * the tree and then copies the button's settings into them; a failed list read is remembered so
 * that the caller can drop the dialog before showing it. Until OK, changes live only in the
 * widgets and the dialog's own font copy, so Cancel leaves the button as it was. OK checks the
 * chosen report's template file, notes whether something differs and only then writes to the
 * button.
 */
#include "RpsButtonCfg.h"

#include "RpsButton.h"

#include "Platform/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Qt keeps item types below UserType for itself. The type is what tells a folder from a report,
// and OK accepts only the latter.
constexpr int kFolderItem = QTreeWidgetItem::UserType;
constexpr int kReportItem = QTreeWidgetItem::UserType + 1;

QCheckBox *checkBox(const QString &text, const QString &hint = {}) {
    auto *b = new QCheckBox(text);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

} // namespace

TfrmRpsButtonCfg::TfrmRpsButtonCfg(TRpsButton *button, QWidget *parent) : QDialog(parent), button_(button) {
    setObjectName(QStringLiteral("frmRpsButtonCfg"));
    setWindowTitle(QStringLiteral("Свойства кнопки формирования рапорта"));
    resize(560, 430);

    auto *look = new QGroupBox(QStringLiteral("Кнопка"));
    auto *lg = new QGridLayout(look);
    lg->addWidget(new QLabel(QStringLiteral("Текст:")), 0, 0);
    EdCaption = new QLineEdit;
    lg->addWidget(EdCaption, 0, 1, 1, 2);
    ChBoxHint = checkBox(QStringLiteral("Подсказка:"));
    lg->addWidget(ChBoxHint, 1, 0);
    EdHint = new QLineEdit;
    lg->addWidget(EdHint, 1, 1, 1, 2);
    BtnFont = new QPushButton(QStringLiteral("Шрифт"));
    BtnFont->setToolTip(QStringLiteral("Шрифт надписи на кнопке"));
    lg->addWidget(BtnFont, 2, 0);
    ChBoxFlat = checkBox(QStringLiteral("Плоская"));
    lg->addWidget(ChBoxFlat, 2, 1);
    ChBoxTransparent = checkBox(QStringLiteral("Прозрачная"));
    lg->addWidget(ChBoxTransparent, 2, 2);

    auto *acts = new QGroupBox(QStringLiteral("Действия"));
    auto *ag = new QGridLayout(acts);
    ChBoxForm = checkBox(QStringLiteral("Сформировать рапорт"));
    // Forming the report is not optional, so the box stays checked and locked, and OK stores
    // nothing from it.
    ChBoxForm->setChecked(true);
    ChBoxForm->setEnabled(false);
    ag->addWidget(ChBoxForm, 0, 0, 1, 3);
    ChBoxShow = checkBox(QStringLiteral("Отобразить сформированный рапорт"),
                         QStringLiteral("Показать сформированный рапорт в окне предварительного просмотра с "
                                        "возможностью печати, сохранения, редактирования и экспорта рапорта"));
    ag->addWidget(ChBoxShow, 1, 0, 1, 3);
    ChBoxPrint = checkBox(QStringLiteral("Напечатать сформированный рапорт"),
                          QStringLiteral("Напечать сформированный рапорт на принтере, используемом в системе по "
                                         "умолчанию"));
    ag->addWidget(ChBoxPrint, 2, 0, 1, 3);
    ChBoxExport = checkBox(QStringLiteral("Экспортировать в файл Microsoft Excel"),
                           QStringLiteral("Экспортировать сформированный рапорт в файл Microsoft Excel"));
    ag->addWidget(ChBoxExport, 3, 0, 1, 3);
    EdFile = new QLineEdit;
    ag->addWidget(EdFile, 4, 0, 1, 2);
    BtnFile = new QPushButton(QStringLiteral("..."));
    BtnFile->setToolTip(QStringLiteral("Выбор файла"));
    BtnFile->setFixedWidth(28);
    ag->addWidget(BtnFile, 4, 2);
    LblAdd = new QLabel(QStringLiteral("Пристыковывать к названию файла"));
    ag->addWidget(LblAdd, 5, 0, 1, 3);
    ChBoxDate = checkBox(QStringLiteral("Дату"));
    ag->addWidget(ChBoxDate, 6, 0);
    ChBoxTime = checkBox(QStringLiteral("Время"));
    ag->addWidget(ChBoxTime, 6, 1);
    ChBoxOpen = checkBox(QStringLiteral("Открывать результирующий файл Microsoft Excel"));
    ag->addWidget(ChBoxOpen, 7, 0, 1, 3);

    TrReports = new QTreeWidget;
    TrReports->setObjectName(QStringLiteral("TrReports"));
    TrReports->setHeaderHidden(true);
    TrReports->setColumnCount(1);

    BtnOk = new QPushButton(QStringLiteral("ОК"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"));

    auto *left = new QVBoxLayout;
    left->addWidget(look);
    left->addWidget(acts);
    left->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left, 0);
    top->addWidget(TrReports, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(bottom);

    // Needs TrReports to exist, and must come before showButton(), which looks for the button's
    // report among the items made here.
    readList();

    connect(ChBoxHint, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    connect(ChBoxFlat, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    connect(ChBoxExport, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    connect(TrReports, &QTreeWidget::currentItemChanged, this, [this] { updateEnabling(); });
    connect(TrReports, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *i) { i->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon)); });
    connect(TrReports, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *i) { i->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon)); });
    // okClicked() does not compare fonts, so a changed font is noted here. The flag stays set
    // after Cancel, but ShowEditWindow() also requires an accepted dialog.
    connect(BtnFont, &QPushButton::clicked, this, [this] {
        TJVControl *host = reports::State().Host;
        IJVFontDialog *fd = host ? host->GetInterface<IJVFontDialog>() : nullptr;
        if (fd && fd->SelectFont(font_))
            changed_ = true;
    });
    connect(BtnFile, &QPushButton::clicked, this, [this] { selectFile(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    showButton();
}

void TfrmRpsButtonCfg::readList() {
    const QString path = reports::ReportsListFile();
    // A project without a list is not an error: the dialog opens with an empty tree, and OK stays
    // disabled because no report can be chosen.
    if (!QFileInfo::exists(path))
        return;
    jreports::ReportsList list;
    QString error;
    if (!jreports::readReportsList(path, list, &error)) {
        listRead_ = false;
        platform::showMessageBox(reports::kErrorCaption, "Ошибка при чтении списка рапортов:\n" + error,
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, parentWidget());
        return;
    }
    fill(list.items, nullptr);
}

// Adds the nodes in list order and calls itself for each folder's children; a null parent puts
// them at the top level. A folder gets neither an ID nor a template check.
void TfrmRpsButtonCfg::fill(const std::vector<jreports::ReportsListNode> &items, QTreeWidgetItem *parent) {
    for (const jreports::ReportsListNode &n : items) {
        auto *item = parent ? new QTreeWidgetItem(parent, n.branch ? kFolderItem : kReportItem)
                            : new QTreeWidgetItem(TrReports, n.branch ? kFolderItem : kReportItem);
        item->setText(0, n.name);
        if (n.branch) {
            item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
            fill(n.children, item);
            continue;
        }
        item->setData(0, kIdRole, n.id.toString());
        // A report without its template stays in the tree and can still be selected; it is only
        // struck out and greyed. okClicked() tests the file again, as it may have come or gone
        // since.
        const bool missing = !QFileInfo::exists(reports::TemplateFileOf(n.id));
        item->setData(0, kMissingRole, missing);
        if (missing) {
            QFont f = item->font(0);
            f.setStrikeOut(true);
            item->setFont(0, f);
            item->setForeground(0, QApplication::palette().color(QPalette::Disabled, QPalette::Text));
        }
    }
}

void TfrmRpsButtonCfg::showButton() {
    // Opacity is a fraction, and 255.0 keeps the division out of integers: the default value 222
    // gives about 0.87, where 222 / 255 would give 0.
    if (button_->AlphaBlend() && (QGuiApplication::platformName() == QLatin1String("xcb") ||
                                  QGuiApplication::platformName().startsWith(QLatin1String("wayland"))))
        setWindowOpacity(button_->AlphaBlendValue() / 255.0);
    EdCaption->setText(button_->Caption());
    ChBoxHint->setChecked(button_->ShowHint());
    EdHint->setText(button_->Hint());
    font_ = button_->Font();
    // The button's own font carries the scaled size, so the base size replaces it. With base 8 and
    // scale 1.5 the button draws at 12; if 12 were edited here, OK would store it as the base and
    // the button would grow to 18.
    font_.Size = button_->PBaseFontSize();
    ChBoxFlat->setChecked(button_->Flat());
    ChBoxTransparent->setChecked(button_->Transparent());
    ChBoxShow->setChecked(button_->PShowFormedRp);
    ChBoxPrint->setChecked(button_->PPrintFormedRp);
    ChBoxExport->setChecked(button_->PExp2XLS);
    EdFile->setText(button_->PXLSFileName);
    ChBoxDate->setChecked(button_->PXLSFileAddDate);
    ChBoxTime->setChecked(button_->PXLSFileAddTime);
    ChBoxOpen->setChecked(button_->PXLSOpenDoc);
    // Takes the first report with the button's GUID. An ID text that does not parse gives an empty
    // optional, which never equals a set one. If nothing matches, no item is selected here and a
    // report must be chosen before OK.
    for (QTreeWidgetItemIterator it(TrReports); *it; ++it)
        if ((*it)->type() == kReportItem &&
            TGUID::fromString((*it)->data(0, kIdRole).toString()) == std::optional(button_->PRpGUID)) {
            TrReports->setCurrentItem(*it);
            TrReports->scrollToItem(*it);
            TrReports->setFocus();
            break;
        }
    // Called directly because setChecked() signals only on a change: boxes that already had the
    // right state would leave the dependent widgets untouched.
    updateEnabling();
}

void TfrmRpsButtonCfg::updateEnabling() {
    EdHint->setEnabled(ChBoxHint->isChecked());
    // Transparency is offered only for a flat button. Hiding the box keeps its check, and OK
    // stores it all the same, as it does the values of the disabled export fields below.
    ChBoxTransparent->setVisible(ChBoxFlat->isChecked());
    const bool exp = ChBoxExport->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{EdFile, BtnFile, LblAdd, ChBoxDate, ChBoxTime, ChBoxOpen})
        w->setEnabled(exp);
    QTreeWidgetItem *item = TrReports->currentItem();
    BtnOk->setEnabled(item && item->type() == kReportItem);
}

void TfrmRpsButtonCfg::selectFile() {
    QFileDialog dlg(this, QStringLiteral("Выберите файл Microsoft Excel"));
    dlg.setObjectName(QStringLiteral("dlgSaveXLS"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no extension: "Day" becomes "Day.xls".
    dlg.setDefaultSuffix(QStringLiteral("xls"));
    dlg.setNameFilter(QStringLiteral("Файлы Microsoft Excel (*.xls)"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (!EdFile->text().isEmpty()) {
        const QFileInfo fi(EdFile->text());
        dlg.setDirectory(fi.absolutePath());
        dlg.selectFile(fi.fileName());
    }
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        EdFile->setText(dlg.selectedFiles().first());
}

void TfrmRpsButtonCfg::okClicked() {
    QTreeWidgetItem *item = TrReports->currentItem();
    // Repeats the condition that enables BtnOk, so the lines below can rely on a report item.
    if (!item || item->type() != kReportItem)
        return;
    const TGUID id = TGUID::fromString(item->data(0, kIdRole).toString()).value_or(TGUID());
    const QString name = item->text(0);
    // Returning without accept() keeps the dialog open and the button untouched, so another report
    // can be chosen.
    if (!QFileInfo::exists(reports::TemplateFileOf(id))) {
        platform::showMessageBox(reports::kErrorCaption, "Для рапорта '" + name + "' не найден файл шаблона!",
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return;
    }
    TRpsButton &b = *button_;
    // This must run before the setters, after which every pair would be equal. A report renamed in
    // the list counts as a change even with the same GUID. changed_ is only raised here, not
    // cleared, so a font change noted earlier survives.
    if (b.Caption() != EdCaption->text() || b.ShowHint() != ChBoxHint->isChecked() || b.Hint() != EdHint->text() ||
        b.Flat() != ChBoxFlat->isChecked() || b.Transparent() != ChBoxTransparent->isChecked() ||
        b.PShowFormedRp != ChBoxShow->isChecked() || b.PPrintFormedRp != ChBoxPrint->isChecked() ||
        b.PExp2XLS != ChBoxExport->isChecked() || b.PXLSFileName != EdFile->text() ||
        b.PXLSFileAddDate != ChBoxDate->isChecked() || b.PXLSFileAddTime != ChBoxTime->isChecked() ||
        b.PXLSOpenDoc != ChBoxOpen->isChecked() || b.PRpGUID != id || b.PRpName != name)
        changed_ = true;
    b.SetCaption(EdCaption->text());
    b.SetShowHint(ChBoxHint->isChecked());
    b.SetHint(EdHint->text());
    b.SetFlat(ChBoxFlat->isChecked());
    b.SetTransparent(ChBoxTransparent->isChecked());
    b.PShowFormedRp = ChBoxShow->isChecked();
    b.PPrintFormedRp = ChBoxPrint->isChecked();
    b.PExp2XLS = ChBoxExport->isChecked();
    b.PXLSFileName = EdFile->text();
    b.PXLSFileAddDate = ChBoxDate->isChecked();
    b.PXLSFileAddTime = ChBoxTime->isChecked();
    b.PXLSOpenDoc = ChBoxOpen->isChecked();
    // The order matters: SetFont() takes the size as given, and SetPBaseFontSize() then works out
    // the scaled one. With size 10 and scale 1.5 the font ends at 15; the other way round it would
    // stay at 10.
    b.SetFont(font_);
    b.SetPBaseFontSize(font_.Size);
    b.PRpGUID = id;
    b.PRpName = name;
    accept();
}
