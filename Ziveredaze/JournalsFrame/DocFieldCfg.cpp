#include "DocFieldCfg.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>

const std::array<FieldDataTypeInfo, 21> FieldDataTypes = {{
    {37, "Строка", false},
    {38, "Многострочный текст", false},
    {12, "Дата", false},
    {13, "Время", false},
    {35, "Дата и время", false},
    {8, "Целый", false},
    {10, "Вещественный", false},
    {39, "Документ", false},
    {100, "Иконка", false},
    {261, "Изображение", false},
    {102, "Ссылка на запись др.журнала", false},
    {103, "Внешняя ссылка", false},
    {111, "Файлы", true},
    {101, "Ссылка на параметр БД", false},
    {130, "Цвет строки", true},
    {150, "Показания счетчика", false},
    {151, "Коэфф. трансформации", false},
    {152, "Второе показ. счетчика", false},
    {153, "Описание контроллера АСКУЭ", true},
    {154, "Описание точки учета АСКУЭ", true},
    {200, "Ссылка на технологическую БД", true},
}};

int DataTypeIndex(int32_t code) {
    for (size_t i = 0; i < FieldDataTypes.size(); ++i)
        if (FieldDataTypes[i].code == code)
            return static_cast<int>(i);
    return 0;
}

bool TypeMayUseReferenceBook(int32_t code) {
    const auto f = TDspFieldFactory(code);
    return f && f->DirAllowed;
}

bool TypeMayBeReferenced(int32_t code) {
    const auto f = TDspFieldFactory(code);
    return f && f->Referable;
}

namespace {

constexpr int kIdRole = Qt::UserRole;

QLabel *label(const QString &text, QWidget *parent) { return new QLabel(text, parent); }

bool contains(const std::vector<int32_t> &v, int32_t id) { return std::find(v.begin(), v.end(), id) != v.end(); }

void removeId(std::vector<int32_t> &v, int32_t id) { v.erase(std::remove(v.begin(), v.end(), id), v.end()); }

} // namespace

TfrmDocFieldCfg::TfrmDocFieldCfg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDocFieldCfg"));
    setWindowTitle(QStringLiteral("Редактирование поля журнала"));
    EdDocFieldName = new QLineEdit(this);
    EdDocFieldName->setObjectName(QStringLiteral("EdDocFieldName"));
    EdDocFieldName->setMaxLength(250);
    CmbBoxDataType = new QComboBox(this);
    CmbBoxDataType->setObjectName(QStringLiteral("CmbBoxDataType"));
    CmbBoxDataType->setMaxVisibleItems(13);
    for (const FieldDataTypeInfo &t : FieldDataTypes)
        CmbBoxDataType->addItem(QString::fromUtf8(t.name), t.code);
    CmbBoxDataType->setCurrentIndex(0);
    CmbBoxDataType->setEnabled(false);
    CBnotNULL = new QCheckBox(QStringLiteral("Обязательное"), this);
    CBnotNULL->setObjectName(QStringLiteral("CBnotNULL"));
    SpinWidth = new QSpinBox(this);
    SpinWidth->setObjectName(QStringLiteral("SpinWidth"));
    SpinWidth->setRange(0, 100000);
    SpinWidth->setValue(100);
    SpinWidth->hide();

    PnlAutoCompl = new QGroupBox(this);
    PnlAutoCompl->setObjectName(QStringLiteral("PnlAutoCompl"));
    ChkBoxAutoCompl = new QCheckBox(QStringLiteral("Заполнять из справочника"), PnlAutoCompl);
    ChkBoxAutoCompl->setObjectName(QStringLiteral("ChkBoxAutoCompl"));
    LblDirs = label(QStringLiteral("Справочник"), PnlAutoCompl);
    CmbBoxDirs = new QComboBox(PnlAutoCompl);
    CmbBoxDirs->setObjectName(QStringLiteral("CmbBoxDirs"));
    LblDirField = label(QStringLiteral("Поле справочника"), PnlAutoCompl);
    CmbBoxDirField = new QComboBox(PnlAutoCompl);
    CmbBoxDirField->setObjectName(QStringLiteral("CmbBoxDirField"));
    LblLFields = label(QStringLiteral("Связанные поля журанала:"), PnlAutoCompl);
    ElTrLFields = new QTreeWidget(PnlAutoCompl);
    ElTrLFields->setObjectName(QStringLiteral("ElTrLFields"));
    ElTrLFields->setHeaderHidden(true);
    ElTrLFields->setRootIsDecorated(false);
    ElTrLFields->setMinimumHeight(90);
    auto *ac = new QGridLayout(PnlAutoCompl);
    ac->addWidget(ChkBoxAutoCompl, 0, 0, 1, 2);
    ac->addWidget(LblDirs, 1, 0);
    ac->addWidget(CmbBoxDirs, 1, 1);
    ac->addWidget(LblDirField, 2, 0);
    ac->addWidget(CmbBoxDirField, 2, 1);
    ac->addWidget(LblLFields, 3, 0, 1, 2);
    ac->addWidget(ElTrLFields, 4, 0, 1, 2);
    ac->setColumnStretch(1, 1);

    PnlRef = new QGroupBox(this);
    PnlRef->setObjectName(QStringLiteral("PnlRef"));
    CmbBoxJrnl = new QComboBox(PnlRef);
    CmbBoxJrnl->setObjectName(QStringLiteral("CmbBoxJrnl"));
    ElTrFields = new QTreeWidget(PnlRef);
    ElTrFields->setObjectName(QStringLiteral("ElTrFields"));
    ElTrFields->setHeaderHidden(true);
    ElTrFields->setRootIsDecorated(false);
    ElTrFields->setMinimumHeight(90);
    ExclusiveCheckBox = new QCheckBox(QStringLiteral("Ссылка только на одну запись из журнала"), PnlRef);
    ExclusiveCheckBox->setObjectName(QStringLiteral("ExclusiveCheckBox"));
    ExclusiveCheckBox->setChecked(true);
    auto *rf = new QGridLayout(PnlRef);
    rf->addWidget(label(QStringLiteral("Журнал"), PnlRef), 0, 0);
    rf->addWidget(CmbBoxJrnl, 0, 1);
    rf->addWidget(label(QStringLiteral("Поле журнала"), PnlRef), 1, 0, 1, 2);
    rf->addWidget(ElTrFields, 2, 0, 1, 2);
    rf->addWidget(ExclusiveCheckBox, 3, 0, 1, 2);
    rf->setColumnStretch(1, 1);
    PnlRef->hide();

    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Имя поля:"), EdDocFieldName);
    top->addRow(QStringLiteral("Тип данных:"), CmbBoxDataType);
    top->addRow(QString(), CBnotNULL);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(PnlAutoCompl);
    v->addWidget(PnlRef);
    v->addLayout(buttons);
    resize(420, 400);

    connect(CmbBoxDataType, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            typeChanged();
    });
    connect(CmbBoxDirs, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            folderChanged();
    });
    connect(CmbBoxDirField, &QComboBox::currentIndexChanged, this, &TfrmDocFieldCfg::updateOk);
    connect(CmbBoxJrnl, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            journalChanged();
    });
    connect(ElTrFields, &QTreeWidget::currentItemChanged, this, &TfrmDocFieldCfg::updateOk);
    connect(ChkBoxAutoCompl, &QCheckBox::toggled, this, &TfrmDocFieldCfg::autoComplToggled);
    connect(EdDocFieldName, &QLineEdit::textChanged, this, &TfrmDocFieldCfg::updateOk);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmDocFieldCfg::okClicked);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    autoComplToggled();
    updateOk();
}

TfrmDocFieldCfg::~TfrmDocFieldCfg() = default;

void TfrmDocFieldCfg::SetFieldName(const QString &name) { EdDocFieldName->setText(name); }
QString TfrmDocFieldCfg::FieldName() const { return EdDocFieldName->text(); }

QString TfrmDocFieldCfg::FolderName() const {
    return CmbBoxDirs->currentIndex() >= 0 ? CmbBoxDirs->currentData(Qt::UserRole + 1).toString() : QString();
}

QString TfrmDocFieldCfg::DirFieldName() const { return CmbBoxDirField->currentText(); }

int32_t TfrmDocFieldCfg::chosenCode() const {
    const int i = CmbBoxDataType->currentIndex();
    return i >= 0 ? FieldDataTypes[size_t(i)].code : 37;
}

void TfrmDocFieldCfg::showEvent(QShowEvent *e) {
    if (!prepared_)
        Prepare();
    QDialog::showEvent(e);
}

// The folders, every one after its parent and siblings in NUMBER order, built from all rows so
// that a folder moved under one with a higher id keeps its children.
void TfrmDocFieldCfg::loadFoldersAndJournals() {
    journaldb::DatabaseLock lock;
    if (!DM || !DM->CheckConnected(true))
        return;
    journaldb::BusyCursor busy;
    struct Folder {
        int32_t id;
        int32_t number;
        QString name;
    };
    std::map<int32_t, std::vector<Folder>> children;
    std::vector<std::pair<int32_t, QString>> journals;
    try {
        TDM::Work w = DM->IBTr();
        for (const fb::Row &r : w.query("SELECT ID, PARENTID, NAME, NUMBER FROM DIR_FOLDERS ORDER BY PARENTID, NUMBER;")) {
            if (fb::isNull(r[1]))
                continue; // the root row
            children[static_cast<int32_t>(fb::asInt(r[1]))].push_back(
                {static_cast<int32_t>(fb::asInt(r[0])), static_cast<int32_t>(fb::asInt(r[3])),
                 QString::fromStdString(journaldb::textOf(r[2]))});
        }
        for (const fb::Row &r : w.query("SELECT ID, NAME FROM DOC_TYPES ORDER BY NUMBER;"))
            journals.emplace_back(static_cast<int32_t>(fb::asInt(r[0])), QString::fromStdString(journaldb::textOf(r[1])));
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при чтении папок справочников или списка журналов из БД:\n") + e.what());
    }
    filling_ = true;
    CmbBoxDirs->clear();
    const QIcon bookIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    std::vector<int32_t> path; // guards against a cycle in damaged data
    std::function<void(int32_t, int)> add = [&](int32_t parent, int indent) {
        auto it = children.find(parent);
        if (it == children.end())
            return;
        std::vector<Folder> list = it->second;
        std::stable_sort(list.begin(), list.end(), [](const Folder &a, const Folder &b) { return a.number < b.number; });
        for (const Folder &f : list) {
            if (contains(path, f.id))
                continue;
            CmbBoxDirs->addItem(parent == 0 ? bookIcon : folderIcon, QString(indent, QLatin1Char(' ')) + f.name, f.id);
            CmbBoxDirs->setItemData(CmbBoxDirs->count() - 1, f.name, Qt::UserRole + 1);
            CmbBoxDirs->setItemData(CmbBoxDirs->count() - 1, indent, Qt::UserRole + 2);
            path.push_back(f.id);
            add(f.id, indent + 2);
            path.pop_back();
        }
    };
    add(0, 0);
    CmbBoxDirs->setCurrentIndex(-1);
    CmbBoxJrnl->clear();
    for (const auto &[id, name] : journals)
        if (id != JournalId)
            CmbBoxJrnl->addItem(name, id);
    CmbBoxJrnl->setCurrentIndex(-1);
    filling_ = false;
}

void TfrmDocFieldCfg::Prepare() {
    prepared_ = true;
    loadFoldersAndJournals();
    SpinWidth->setValue(Width);
    CBnotNULL->setChecked(NotNull);
    if (Adding) {
        setWindowTitle(QStringLiteral("Добавление поля в журнал"));
        CmbBoxDataType->setEnabled(true);
        filling_ = true;
        CmbBoxDataType->setCurrentIndex(0);
        filling_ = false;
        typeChanged();
        return;
    }
    CmbBoxDataType->setEnabled(false);
    CBnotNULL->setEnabled(DataType != 103);
    filling_ = true;
    CmbBoxDataType->setCurrentIndex(DataTypeIndex(DataType));
    filling_ = false;
    typeChanged();
    if (DataType == 102) {
        const int32_t journal = journaldb::JournalIdOfField(RefFieldId);
        if (journal < 1)
            return;
        CmbBoxJrnl->setCurrentIndex(CmbBoxJrnl->findData(journal));
        for (int i = 0; i < ElTrFields->topLevelItemCount(); ++i)
            if (ElTrFields->topLevelItem(i)->data(0, kIdRole).toInt() == RefFieldId) {
                ElTrFields->setCurrentItem(ElTrFields->topLevelItem(i));
                ElTrFields->topLevelItem(i)->setSelected(true);
            }
        ElTrFields->setFocus();
    } else if (AutoComplete == 1) {
        ChkBoxAutoCompl->setChecked(true);
        CmbBoxDirs->setCurrentIndex(CmbBoxDirs->findData(FolderId));
        CmbBoxDirField->setCurrentIndex(CmbBoxDirField->findData(DirFieldId));
    }
    updateOk();
}

void TfrmDocFieldCfg::typeChanged() {
    const int32_t code = chosenCode();
    const bool dir = TypeMayUseReferenceBook(code);
    ChkBoxAutoCompl->setEnabled(dir);
    PnlAutoCompl->setVisible(dir);
    PnlRef->setVisible(code == 102);
    if (code == 102)
        ExclusiveCheckBox->setChecked(!MultiRef);
    if (dir)
        loadDirFields();
    else
        ChkBoxAutoCompl->setChecked(false);
    updateOk();
}

void TfrmDocFieldCfg::folderChanged() {
    FolderId = CmbBoxDirs->currentIndex() >= 0 ? CmbBoxDirs->currentData().toInt() : 0;
    loadDirFields();
    updateOk();
}

void TfrmDocFieldCfg::loadDirFields() {
    filling_ = true;
    CmbBoxDirField->clear();
    filling_ = false;
    const int32_t folder = CmbBoxDirs->currentIndex() >= 0 ? CmbBoxDirs->currentData().toInt() : -1;
    if (folder >= 0) {
        journaldb::DatabaseLock lock;
        if (DM && DM->CheckConnected(true)) {
            try {
                TDM::Work w = DM->IBTr();
                int32_t book = folder;
                const auto path = w.query("SELECT FULL_PATH FROM DIR_FOLDERS WHERE ID = ?;", {int64_t(folder)});
                if (!path.empty()) {
                    const std::string p = journaldb::textOf(path[0][0]);
                    bool ok = false;
                    const int v = QString::fromStdString(p.substr(0, p.find('.'))).toInt(&ok);
                    if (ok)
                        book = v;
                }
                for (const fb::Row &r : w.query("SELECT ID, NAME FROM DIR_FIELDS WHERE FOLDER_ID = ? AND DATA_TYPE = ? "
                                                "ORDER BY NUMBER;",
                                                {int64_t(book), int64_t(chosenCode())}))
                    CmbBoxDirField->addItem(QString::fromStdString(journaldb::textOf(r[1])),
                                            static_cast<int>(fb::asInt(r[0])));
                w.commit();
            } catch (const std::exception &e) {
                journaldb::showError(std::string("Ошибка при чтении полей справочников из БД:\n") + e.what());
            }
        }
    }
    CmbBoxDirField->setCurrentIndex(CmbBoxDirField->count() > 0 ? 0 : -1);
    rebuildLinkedFields();
}

void TfrmDocFieldCfg::rebuildLinkedFields() {
    ElTrLFields->clear();
    if (!JournalFields)
        return;
    const int32_t folder = CmbBoxDirs->currentIndex() >= 0 ? CmbBoxDirs->currentData().toInt() : -1;
    for (TDspField *f : *JournalFields) {
        if (!f || f->Id == FieldId || f->AutoComplete != 1 || f->DirFolderId != folder)
            continue;
        auto *it = new QTreeWidgetItem(ElTrLFields, {QString::fromStdString(f->Name)});
        it->setData(0, kIdRole, f->Id);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, contains(LinkedIds, f->Id) ? Qt::Checked : Qt::Unchecked);
    }
    autoComplToggled();
}

void TfrmDocFieldCfg::journalChanged() {
    ElTrFields->clear();
    const int32_t journal = CmbBoxJrnl->currentIndex() >= 0 ? CmbBoxJrnl->currentData().toInt() : -1;
    if (journal >= 0) {
        journaldb::DatabaseLock lock;
        if (DM && DM->CheckConnected(true)) {
            try {
                TDM::Work w = DM->IBTr();
                for (const fb::Row &r : w.query("SELECT ID, NAME, DATA_TYPE FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? "
                                                "ORDER BY NUMBER;",
                                                {int64_t(journal)})) {
                    if (!TypeMayBeReferenced(static_cast<int32_t>(fb::asInt(r[2]))))
                        continue;
                    auto *it = new QTreeWidgetItem(ElTrFields, {QString::fromStdString(journaldb::textOf(r[1]))});
                    it->setData(0, kIdRole, static_cast<int>(fb::asInt(r[0])));
                }
                w.commit();
            } catch (const std::exception &e) {
                journaldb::showError(std::string("Ошибка при чтении полей журнала из БД:\n") + e.what());
            }
        }
    }
    updateOk();
}

void TfrmDocFieldCfg::autoComplToggled() {
    const bool on = ChkBoxAutoCompl->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{LblDirs, CmbBoxDirs, LblDirField, CmbBoxDirField, LblLFields, ElTrLFields})
        w->setEnabled(on);
    updateOk();
}

void TfrmDocFieldCfg::updateOk() {
    const int32_t code = chosenCode();
    bool ok = !EdDocFieldName->text().isEmpty();
    if (code == 102)
        ok = ok && ElTrFields->currentItem() != nullptr;
    else if (ChkBoxAutoCompl->isChecked())
        ok = ok && CmbBoxDirs->currentIndex() >= 0 && CmbBoxDirField->currentIndex() >= 0;
    if (Adding && code == 103)
        ok = false;
    BtnOk->setEnabled(ok);
}

void TfrmDocFieldCfg::okClicked() {
    updateOk();
    if (!BtnOk->isEnabled())
        return;
    if (Adding)
        DataType = chosenCode();
    Width = SpinWidth->value();
    NotNull = CBnotNULL->isChecked();
    AutoComplete = ChkBoxAutoCompl->isChecked() ? 1 : 0;
    if (AutoComplete == 1) {
        FolderId = CmbBoxDirs->currentData().toInt();
        DirFieldId = CmbBoxDirField->currentData().toInt();
    }
    if (DataType == 102) {
        RefFieldId = ElTrFields->currentItem()->data(0, kIdRole).toInt();
        MultiRef = !ExclusiveCheckBox->isChecked();
    }
    if (JournalFields) {
        if (!Adding) {
            for (TDspField *f : *JournalFields)
                if (f)
                    removeId(f->LinkedFields, FieldId);
            LinkedIds.clear();
        }
        if (AutoComplete == 1)
            for (int i = 0; i < ElTrLFields->topLevelItemCount(); ++i) {
                QTreeWidgetItem *it = ElTrLFields->topLevelItem(i);
                if (it->checkState(0) != Qt::Checked)
                    continue;
                const int32_t other = it->data(0, kIdRole).toInt();
                if (!contains(LinkedIds, other))
                    LinkedIds.push_back(other);
                for (TDspField *f : *JournalFields)
                    if (f && f->Id == other && !contains(f->LinkedFields, FieldId))
                        f->LinkedFields.push_back(FieldId);
            }
    }
    accept();
}
