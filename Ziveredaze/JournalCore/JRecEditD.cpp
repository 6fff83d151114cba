#include "JRecEditD.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspMessageBox.h"
#include "FieldFrames.h"
#include "JournalFilters.h"

#include "CommonUnits/ScramblePassword.h"
#include "CommonUnits/VTDXML.h"
#include "Platform/Color.h"
#include "Platform/ComponentText/ComponentText.h"
#include "Platform/Log.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <cmath>
#include <pugixml.hpp>

namespace {

using journaldb::showError;
using journaldialogs::TfrmComboEdit;
using journaldialogs::TfrmIconEdit;
using journaldialogs::TfrmRecColor;
using Kind = TfrmJRecEditD::Kind;

const char *const kNoField = "Элемент не ссылается ни на одно из полей журнала!";
constexpr double kNoDate = 36524; // 30.12.1999: a date-and-time value without a date

QDateTime qOfMoment(double v) {
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return base.addMSecs(static_cast<qint64>(std::llround(v * 86400000.0)));
}

double momentOf(const QDateTime &t) {
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return static_cast<double>(base.msecsTo(t)) / 86400000.0;
}

std::string formatMoment(const char *mask, double v) {
    return platform::format::formatDateTime(mask, v, journalcore::journalFormat());
}

QByteArray bytesOfHex(const std::string &hex) {
    const std::vector<uint8_t> b = HexToBytes(hex);
    return QByteArray(reinterpret_cast<const char *>(b.data()), static_cast<qsizetype>(b.size()));
}

QByteArray *streamOf(TDspField *f) {
    if (auto *icon = dynamic_cast<TDspIconField *>(f))
        return &icon->Stream;
    if (auto *pict = dynamic_cast<TDspPictField *>(f))
        return &pict->Stream;
    if (auto *doc = dynamic_cast<TDspDocField *>(f))
        return &doc->Stream;
    return nullptr;
}

void showIcon(QLabel *image, const QByteArray *stream) {
    image->clear();
    if (stream && !stream->isEmpty()) {
        QImage img;
        if (img.loadFromData(*stream))
            image->setPixmap(QPixmap::fromImage(img).scaled(image->size(), Qt::KeepAspectRatio));
    }
}

bool recordEditorType(int32_t t) {
    return t == 111 || t == 150 || t == 152 || t == 153 || t == 154 || t == 200;
}

// The record id stands in the field's id while its editor runs.
int editWithRecordId(TDspField &f, int32_t recordId, bool readOnly) {
    const int32_t own = f.Id;
    if (recordEditorType(f.DataType))
        f.Id = recordId;
    struct Back {
        TDspField &f;
        int32_t id;
        ~Back() { f.Id = id; }
    } back{f, own};
    return f.Edit(readOnly);
}

Kind kindOfClass(journalcore::vcl::ControlClass c) {
    using C = journalcore::vcl::ControlClass;
    switch (c) {
    case C::Label: return Kind::Label;
    case C::ComboBox: return Kind::ComboBox;
    case C::Edit: return Kind::Edit;
    case C::DateTimePicker: return Kind::DateTimePicker;
    case C::Memo: return Kind::Memo;
    case C::Image: return Kind::Image;
    default: return Kind::Button;
    }
}

std::string memoText(const QPlainTextEdit *m) {
    QString t = m->toPlainText();
    t.replace('\n', "\r\n");
    return t.toStdString();
}

} // namespace

TfrmJRecEditD::TfrmJRecEditD(bool view, bool add, bool insert, int32_t journalId, int32_t recordId,
                             journalcore::JournalWindowLink *journalWindow, QWidget *parent)
    : QDialog(parent), view_(view), add_(add), insert_(insert), journalId_(journalId), recordId_(recordId),
      journalWindow_(journalWindow) {
    setObjectName("frmJRecEditD");
    setWindowTitle("Редактирование записи журнала");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(170, 120);
    resize(352, 278);
    DsnPanel = new QFrame(this);
    DsnPanel->setObjectName("DsnPanel");
    DsnPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    DsnPanel->setGeometry(0, 0, 352, 246);
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setGeometry(194, 249, 75, 25);
    BtnOk->setDefault(true);
    BtnCncl = new QPushButton("Отмена", this);
    BtnCncl->setObjectName("BtnCncl");
    BtnCncl->setGeometry(274, 249, 75, 25);
    BtnPrint = new QPushButton("Просмотр и печать", this);
    BtnPrint->setObjectName("BtnPrint");
    BtnPrint->setGeometry(6, 249, 123, 25);
    BtnPrint->setAutoDefault(false);
    PpMenu = new QMenu(this);
    PpMenu->setObjectName("PpMenu");
    MPClear = PpMenu->addAction("Очистить");
    MPClear->setObjectName("MPClear");
    MPClear->setToolTip("Очистить содержимое поля");
    PMTemplays = new QMenu(this);
    PMTemplays->setObjectName("PMTemplays");
    connect(BtnOk, &QPushButton::clicked, this, &TfrmJRecEditD::BtnOkClick);
    connect(BtnCncl, &QPushButton::clicked, this, [this] { done(2); });
    connect(BtnPrint, &QPushButton::clicked, this, &TfrmJRecEditD::BtnPrintClick);
    connect(MPClear, &QAction::triggered, this, [this] { MPClearClick(menuOn_); });
}

TfrmJRecEditD::~TfrmJRecEditD() {
    destroying_ = true;
    // No handler of a created control runs once destruction has begun.
    for (Control &c : controls_)
        if (c.widget)
            c.widget->disconnect(this);
}

bool journalcore::ReadFormEdit(TDM::Work &w, int32_t journalId, TVTDXML &nav) {
    const auto rows = w.query("SELECT FORM_EDIT FROM DOC_TYPES WHERE ID = ?;", {int64_t(journalId)});
    if (rows.empty() || fb::isNull(rows[0][0]))
        return false;
    nav.ParseMS_(QByteArray::fromStdString(journaldb::bytesOf(rows[0][0])));
    return true;
}

std::vector<TfrmJRecEditD::Control> TfrmJRecEditD::PanelChildren() const {
    std::vector<Control> out;
    for (const Control &c : controls_)
        if (!c.windowed)
            out.push_back(c);
    for (const Control &c : controls_)
        if (c.windowed)
            out.push_back(c);
    return out;
}

const TfrmJRecEditD::Control *TfrmJRecEditD::controlOf(const QObject *o) const {
    for (const QObject *p = o; p; p = p->parent())
        for (const Control &c : controls_)
            if (c.widget == p)
                return &c;
    return nullptr;
}

bool TfrmJRecEditD::readOnly(const Control &c) const {
    return view_ || !c.field || c.field->Access != 2;
}

void TfrmJRecEditD::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    if (widthMargin_ || heightMargin_)
        DsnPanel->resize(std::max(0, width() - widthMargin_), std::max(0, height() - heightMargin_));
    const int w = width(), h = height();
    BtnOk->move(w - 158, h - 29);
    BtnCncl->move(w - 78, h - 29);
    BtnPrint->move(6, h - 29);
}

void TfrmJRecEditD::attachMenu(QWidget *edit) {
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint &at) {
        if (view_)
            return;
        menuOn_ = edit;
        PpMenu->popup(edit->mapToGlobal(at));
    });
}

// ---- start-up ----

void TfrmJRecEditD::LoadForm() {
    if (view_) {
        setWindowTitle("Просмотр записи журнала");
        BtnOk->hide();
        BtnOk->setEnabled(false);
        BtnOk->setDefault(false);
        BtnCncl->setText("Закрыть");
        BtnCncl->setDefault(true);
    } else if (insert_)
        setWindowTitle("Вставка записи в журнал");
    else if (add_)
        setWindowTitle("Добавление записи в журнал");
    widthMargin_ = width() - DsnPanel->width();
    heightMargin_ = height() - DsnPanel->height();
    {
        journaldb::BusyCursor busy;
        Fields.Clear();
        Fields.ReadName = true;
        Fields.UseUserSettings = true;
        const int r = Fields.Load(journalId_);
        if (r == 2)
            showError(Fields.ErrorText);
        if (r == 0) {
            setWindowTitle(windowTitle() + " " + QString::fromStdString(Fields.JournalName));
            if (DM && DM->CheckConnected(true)) {
                std::string error;
                try {
                    TDM::Work w = DM->IBTr();
                    TVTDXML nav;
                    if (journalcore::ReadFormEdit(w, journalId_, nav))
                        BuildLayout(nav);
                    w.commit();
                } catch (const std::exception &e) {
                    error = std::string("Ошибка при воостановлении формы редактирования записей журнала:\n") + e.what();
                }
                if (!error.empty())
                    showError(error);
                setPickLists();
            }
        }
        resize(DsnPanel->width() + widthMargin_, DsnPanel->height() + heightMargin_);
        if (journalWindow_)
            for (const auto &[caption, id] : journalWindow_->PrintTemplates()) {
                QAction *a = PMTemplays->addAction(QString::fromStdString(caption));
                a->setData(id);
                const int32_t templateId = id;
                connect(a, &QAction::triggered, this, [this, templateId] {
                    if (templateId >= 0 && journalWindow_ && journalcore::designedFormPrints())
                        journalWindow_->PrintWithTemplate(templateId);
                });
            }
    }
    BtnPrint->setEnabled(journalWindow_ && !PMTemplays->actions().isEmpty());
    if (!journalcore::designedFormPrints()) {
        BtnPrint->hide();
        BtnPrint->setEnabled(false);
    }
}

void TfrmJRecEditD::setPickLists() {
    for (Control &c : controls_) {
        if (c.kind != Kind::ComboBox || !c.field)
            continue;
        auto *combo = static_cast<QComboBox *>(c.widget);
        try {
            const QString text = combo->currentText();
            if (c.field->DirFolderId > 0 || c.field->DirFieldId > 0)
                for (const std::string &v : journalcore::DirPickList(c.field->DirFolderId, c.field->DirFieldId))
                    combo->addItem(QString::fromStdString(v));
            combo->setEditText(text);
        } catch (const std::exception &e) {
            showError(std::string("Ошибка при заполнении выпадающего списка для автозаполнения:\n") + e.what());
        }
    }
}

void TfrmJRecEditD::BuildLayout(TVTDXML &nav) {
    using journalcore::vcl::ControlClass;
    auto attrInt = [&nav](const char *name, int def) {
        const std::string t = nav.AttrValDef(name, "");
        try {
            size_t used = 0;
            const int v = std::stoi(t, &used);
            return used == t.size() ? v : def;
        } catch (const std::exception &) {
            return def;
        }
    };
    DsnPanel->resize(std::clamp(attrInt("PanelWidh", DsnPanel->width()), 0, 10000),
                     std::clamp(attrInt("PanelHeight", DsnPanel->height()), 0, 10000));
    if (!nav.ToElement(FIRST_CHILD, "DsnControl"))
        return;
    do {
        const std::string cls = nav.AttrValDef("ClassName", "");
        (void)attrInt("DataType", 0);
        Control c;
        const ControlClass vc = journalcore::vcl::classOf(cls);
        if (vc != ControlClass::None) {
            c.widget = journalcore::vcl::create(vc, DsnPanel);
            c.kind = kindOfClass(vc);
            c.windowed = journalcore::vcl::isWindowed(vc);
        } else if (cls == "TfrmComboEdit") {
            auto *f = new TfrmComboEdit(DsnPanel);
            f->setAttributes(nav);
            c.widget = f;
            c.kind = Kind::ComboEdit;
        } else if (cls == "TfrmIconEdit") {
            auto *f = new TfrmIconEdit(DsnPanel);
            f->setAttributes(nav);
            c.widget = f;
            c.kind = Kind::IconEdit;
        } else if (cls == "TfrmRecColor") {
            auto *f = new TfrmRecColor(DsnPanel);
            f->setAttributes(nav);
            if (view_)
                f->Edit->setEnabled(false);
            c.widget = f;
            c.kind = Kind::RecColor;
        } else if (cls == "TfrmEdJRecRefs" && journalcore::recordRefsFrameFactory()) {
            journalcore::RecordRefsFrame *f = journalcore::recordRefsFrameFactory()();
            if (f) {
                f->setParent(DsnPanel);
                f->ReadLayout(nav);
                if (view_)
                    f->SetReadOnly(true);
                c.widget = f;
                c.kind = Kind::RecRefs;
            }
        }
        if (!c.widget)
            continue; // a class of no control: skipped
        c.widget->hide();
        c.widget->setEnabled(false);
        tabOrders_.push_back(nav.HasAttr("TabOrder") ? attrInt("TabOrder", -1) : -1);
        controls_.push_back(c);
        Control &made = controls_.back();
        if (vc != ControlClass::None)
            journalcore::vcl::applyComponentText(made.widget, nav.AttrValDef("Data", ""));
        if (made.kind == Kind::DateTimePicker) {
            auto *p = static_cast<TDateTimePickerW *>(made.widget);
            p->setDateTime(QDateTime::currentDateTime());
            p->setChecked(false);
        } else if (made.kind == Kind::Memo) {
            auto *m = static_cast<QPlainTextEdit *>(made.widget);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        } else if (made.kind == Kind::Image)
            static_cast<TImageW *>(made.widget)->emptyFrame = true;
        // Handlers.
        switch (made.kind) {
        case Kind::ComboBox:
        case Kind::Edit:
            made.widget->installEventFilter(this);
            if (auto *cb = qobject_cast<QComboBox *>(made.widget); cb && cb->lineEdit())
                cb->lineEdit()->installEventFilter(this);
            break;
        case Kind::ComboEdit: {
            auto *f = static_cast<TfrmComboEdit *>(made.widget);
            f->Edit->installEventFilter(this);
            connect(f->Button, &QToolButton::clicked, this, [this, f] {
                if (const Control *cc = controlOf(f))
                    SpeedButtonClick(*cc);
            });
            break;
        }
        case Kind::IconEdit: {
            auto *f = static_cast<TfrmIconEdit *>(made.widget);
            connect(f->ComboEdit->Button, &QToolButton::clicked, this, [this, f] {
                if (const Control *cc = controlOf(f))
                    SpeedButtonClick(*cc);
            });
            break;
        }
        case Kind::RecColor: {
            auto *f = static_cast<TfrmRecColor *>(made.widget);
            connect(f->Button, &QToolButton::clicked, this, [this, f] {
                if (const Control *cc = controlOf(f))
                    SpeedButtonClick(*cc);
            });
            break;
        }
        case Kind::Image: {
            auto *img = static_cast<TImageW *>(made.widget);
            connect(img, &TImageW::clicked, this, [this, img] {
                if (const Control *cc = controlOf(img))
                    ImageClick(*cc);
            });
            break;
        }
        case Kind::Button: {
            auto *b = static_cast<QPushButton *>(made.widget);
            connect(b, &QPushButton::clicked, this, [this, b] {
                if (const Control *cc = controlOf(b))
                    BitBtnClick(*cc);
            });
            break;
        }
        default:
            break;
        }
        // Binding.
        if (!nav.HasAttr("IdField")) {
            made.widget->show();
            made.widget->setEnabled(true);
            continue;
        }
        const int32_t id = attrInt("IdField", 0);
        for (TDspField *f : Fields.Fields)
            if (f->Id == id) {
                made.field = f;
                break;
            }
        if (!made.field)
            continue; // hidden and disabled
        made.widget->setEnabled(true);
        made.widget->show();
        switch (made.kind) {
        case Kind::IconEdit:
            attachMenu(static_cast<TfrmIconEdit *>(made.widget)->ComboEdit->Edit);
            break;
        case Kind::ComboEdit:
            if (made.field->DataType == 39 || made.field->DataType == 102)
                attachMenu(static_cast<TfrmComboEdit *>(made.widget)->Edit);
            break;
        case Kind::Label:
            static_cast<QLabel *>(made.widget)->setText(QString::fromStdString(made.field->Name));
            break;
        case Kind::Button:
            static_cast<QPushButton *>(made.widget)->setText(QString::fromStdString(made.field->Name));
            break;
        case Kind::RecRefs:
            static_cast<journalcore::RecordRefsFrame *>(made.widget)->RefFieldId = made.field->RefFieldId;
            break;
        default:
            break;
        }
        bindAccess(made, readOnly(made));
    } while (nav.ToElement(NEXT_SIBLING, "DsnControl"));
    nav.ToElement(PARENT_);
    ApplyTabOrders();
}

void TfrmJRecEditD::bindAccess(Control &c, bool ro) {
    auto noMenu = [](QWidget *w) { w->setContextMenuPolicy(Qt::NoContextMenu); };
    switch (c.kind) {
    case Kind::Edit:
        static_cast<QLineEdit *>(c.widget)->setReadOnly(ro);
        break;
    case Kind::Memo:
        static_cast<QPlainTextEdit *>(c.widget)->setReadOnly(ro);
        break;
    case Kind::ComboBox:
        c.widget->setEnabled(!ro);
        break;
    case Kind::DateTimePicker:
        c.widget->setEnabled(!ro);
        static_cast<TDateTimePickerW *>(c.widget)->setChecked(false);
        break;
    case Kind::ComboEdit: {
        auto *f = static_cast<TfrmComboEdit *>(c.widget);
        f->Edit->setReadOnly(ro);
        f->Button->setEnabled(!ro);
        if (ro)
            noMenu(f->Edit);
        break;
    }
    case Kind::IconEdit: {
        auto *f = static_cast<TfrmIconEdit *>(c.widget);
        f->ComboEdit->Edit->setReadOnly(ro);
        f->ComboEdit->Button->setEnabled(!ro);
        if (ro)
            noMenu(f->ComboEdit->Edit);
        break;
    }
    case Kind::RecColor: {
        auto *f = static_cast<TfrmRecColor *>(c.widget);
        f->Edit->setReadOnly(ro);
        f->Button->setEnabled(!ro);
        break;
    }
    case Kind::RecRefs:
        static_cast<journalcore::RecordRefsFrame *>(c.widget)->SetReadOnly(ro);
        break;
    default:
        break;
    }
}

void TfrmJRecEditD::ApplyTabOrders() {
    std::vector<QWidget *> chain, byIndex;
    for (const Control &c : controls_)
        if (c.windowed)
            chain.push_back(c.widget);
    for (const Control &c : PanelChildren())
        byIndex.push_back(c.windowed ? c.widget : nullptr);
    chain = journalcore::vcl::orderTabChain(std::move(chain), byIndex, tabOrders_);
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    tabChain_ = chain;
}

// ---- values ----

void TfrmJRecEditD::ShowFieldValue(const Control &c) {
    TDspField *f = c.field;
    if (!f)
        return;
    const bool prefill = add_ && PlannerInfo.Active && PlannerInfo.TextFieldId > 0 && PlannerInfo.TextFieldId == f->Id;
    const std::string value = prefill ? PlannerInfo.Text : f->Value;
    const std::string second = prefill ? PlannerInfo.TextExtra : f->ExtraText;
    const QString text = QString::fromStdString(value);
    switch (c.kind) {
    case Kind::Edit:
        static_cast<QLineEdit *>(c.widget)->setText(text);
        break;
    case Kind::ComboBox:
        static_cast<QComboBox *>(c.widget)->setEditText(text);
        if (!static_cast<QComboBox *>(c.widget)->isEditable()) {
            auto *cb = static_cast<QComboBox *>(c.widget);
            int i = cb->findText(text);
            if (i < 0 && !text.isEmpty()) {
                cb->addItem(text);
                i = cb->count() - 1;
            }
            cb->setCurrentIndex(i);
        }
        break;
    case Kind::DateTimePicker: {
        auto *p = static_cast<TDateTimePickerW *>(c.widget);
        double v = 0;
        if (value.empty() || !journalfilters::tryReadDateTime(value, v)) {
            p->setChecked(false);
            break;
        }
        const double day = std::floor(v);
        if (p->kind() == TDateTimePickerW::dtkTime && v - day == 0) {
            p->setDateTime(QDateTime::currentDateTime());
            p->setChecked(false);
        } else if (p->kind() == TDateTimePickerW::dtkDate && day == kNoDate) {
            p->setDateTime(QDateTime::currentDateTime());
            p->setChecked(false);
        } else {
            p->setDateTime(qOfMoment(v));
            p->setChecked(true);
        }
        break;
    }
    case Kind::Memo: {
        QString t = text;
        t.replace("\r\n", "\n");
        static_cast<QPlainTextEdit *>(c.widget)->setPlainText(t);
        break;
    }
    case Kind::RecColor: {
        auto *fr = static_cast<TfrmRecColor *>(c.widget);
        platform::color::TColor col = platform::color::clWindow;
        if (!second.empty())
            if (auto cc = platform::color::stringToColor(QString::fromStdString(second)))
                col = *cc;
        fr->SetSwatchColor(col);
        fr->Edit->setText(text);
        break;
    }
    case Kind::ComboEdit:
        static_cast<TfrmComboEdit *>(c.widget)->Edit->setText(text);
        break;
    case Kind::IconEdit: {
        auto *fr = static_cast<TfrmIconEdit *>(c.widget);
        fr->ComboEdit->Edit->setText(text);
        if (const QByteArray *s = streamOf(f); s && !s->isEmpty())
            showIcon(fr->Image, s);
        break;
    }
    case Kind::Image: {
        auto *img = static_cast<TImageW *>(c.widget);
        const QRect place = img->geometry();
        if (const QByteArray *s = streamOf(f); s && !s->isEmpty())
            img->loadPictureText(s->toStdString());
        img->stretch = true;
        img->setGeometry(place);
        img->update();
        break;
    }
    default:
        break;
    }
}

void TfrmJRecEditD::LoadRecord() {
    std::string error;
    {
        journaldb::BusyCursor busy;
        if (!DM || !DM->CheckConnected(true))
            return;
        try {
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?;", {int64_t(recordId_)});
            if (rows.empty())
                throw std::runtime_error("Запись не найдена!");
            const std::string blob = journaldb::bytesOf(rows[0][1]);
            if (!blob.empty()) {
                pugi::xml_document doc;
                std::string why;
                if (!journalcore::LoadRecordBlob(blob, doc, why))
                    throw std::runtime_error(why);
                if (pugi::xml_node root = doc.document_element()) {
                    journalcore::recordBeingLoaded() = recordId_;
                    struct Reset {
                        ~Reset() { journalcore::recordBeingLoaded() = 0; }
                    } reset;
                    for (const Control &c : PanelChildren())
                        if (c.field && c.kind != Kind::Label) {
                            c.field->LoadFromNode(root);
                            ShowFieldValue(c);
                        }
                }
            }
            for (const Control &c : controls_)
                if (c.kind == Kind::ComboEdit && c.field && c.field->DataType == 102) {
                    auto *ref = dynamic_cast<TDspJRecRefField *>(c.field);
                    auto *edit = static_cast<TfrmComboEdit *>(c.widget)->Edit;
                    if (!ref)
                        continue;
                    journalcore::ShowReference(*ref);
                    edit->setText(QString::fromStdString(ref->Value));
                }
            w.commit();
            for (const Control &c : controls_)
                if (c.kind == Kind::RecRefs && c.field && c.widget->isVisibleTo(this))
                    if (auto *ref = dynamic_cast<TDspJRecRefField *>(c.field))
                        static_cast<journalcore::RecordRefsFrame *>(c.widget)->LoadRefs(*ref);
        } catch (const std::exception &e) {
            error = "Ошибка при чтении записи с идентификатором " + std::to_string(recordId_) + ":\n" + e.what();
        }
    }
    if (!error.empty())
        showError(error);
}

void TfrmJRecEditD::FillFromPlanner() {
    if (!PlannerInfo.Active)
        return;
    for (const Control &c : PanelChildren()) {
        if (!c.field)
            continue;
        if (PlannerInfo.TextFieldId > 0 && PlannerInfo.TextFieldId == c.field->Id)
            ShowFieldValue(c);
        if (c.kind == Kind::DateTimePicker && c.field->Id == PlannerInfo.DateFieldId) {
            auto *p = static_cast<TDateTimePickerW *>(c.widget);
            if (p->kind() == TDateTimePickerW::dtkDate) {
                QDateTime t = p->dateTime();
                t.setDate(qOfMoment(PlannerInfo.Date).date());
                p->setDateTime(t);
                p->setChecked(true);
                c.field->Value = formatMoment("dd.mm.yy hh:nn", momentOf(p->dateTime()));
            } else {
                for (const Control &o : controls_)
                    if (o.widget != c.widget && o.kind == Kind::DateTimePicker && o.field == c.field) {
                        p->setChecked(false);
                        break;
                    }
            }
        }
    }
}

void TfrmJRecEditD::FillLinkedFields(const Control &chosen, int32_t elementId) {
    TDspField *f = chosen.field;
    if (!f || f->LinkedFields.empty())
        return;
    std::string error;
    {
        if (!DM || !DM->CheckConnected(true))
            return;
        journaldb::BusyCursor busy;
        try {
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT XML_FIELD FROM DIR_RECORDS WHERE ID = ?;", {int64_t(elementId)});
            const std::string blob = rows.empty() ? std::string() : journaldb::bytesOf(rows[0][0]);
            pugi::xml_document doc;
            std::string why;
            if (!blob.empty() && !journalcore::LoadRecordBlob(blob, doc, why))
                throw std::runtime_error(why);
            if (const pugi::xml_node root = doc.document_element())
                for (const Control &c : PanelChildren()) {
                    TDspField *g = c.field;
                    if (!g || c.kind == Kind::Label || g->AutoComplete != 1 ||
                        std::find(f->LinkedFields.begin(), f->LinkedFields.end(), g->Id) == f->LinkedFields.end())
                        continue;
                    const std::string name = "F" + std::to_string(g->DirFieldId);
                    if (g->DataType == 100 && c.kind == Kind::IconEdit) {
                        auto *fr = static_cast<TfrmIconEdit *>(c.widget);
                        QByteArray *s = streamOf(g);
                        fr->ComboEdit->Edit->clear();
                        if (s)
                            s->clear();
                        fr->Image->clear();
                        if (const pugi::xml_node child = root.child(name.c_str())) {
                            if (const pugi::xml_attribute d = child.attribute("Description"))
                                fr->ComboEdit->Edit->setText(QString::fromUtf8(d.value()));
                            if (const pugi::xml_attribute ic = child.attribute("Icon"); ic && s) {
                                *s = bytesOfHex(ic.value());
                                showIcon(fr->Image, s);
                            }
                        }
                    } else if (g->DataType != 100) {
                        const pugi::xml_attribute a = root.attribute(name.c_str());
                        const QString v = a ? QString::fromUtf8(a.value()) : QString();
                        if (c.kind == Kind::ComboBox)
                            static_cast<QComboBox *>(c.widget)->setEditText(v);
                        else if (c.kind == Kind::ComboEdit)
                            static_cast<TfrmComboEdit *>(c.widget)->Edit->setText(v);
                    }
                }
            w.commit();
        } catch (const std::exception &e) {
            error = std::string("Ошибка при заполнении связанных полей:\n") + e.what();
        }
    }
    if (!error.empty())
        showError(error);
}

// ---- handlers ----

bool TfrmJRecEditD::eventFilter(QObject *watched, QEvent *event) {
    if (!destroying_ && event->type() == QEvent::KeyPress) {
        const Control *c = controlOf(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (c && c->field) {
            const int32_t t = c->field->DataType;
            const bool locked = t == 101 || t == 102 || t == 200;
            if (key->key() == Qt::Key_Delete && locked && c->kind == Kind::ComboEdit)
                return true;
            if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
                if (locked)
                    return true;
                if (FilterFieldKey(*c->field, key->text().at(0).unicode()) == 0)
                    return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmJRecEditD::SpeedButtonClick(const Control &c) {
    TDspField *f = c.field;
    if (!f) {
        showError(kNoField);
        return;
    }
    QLineEdit *edit = nullptr;
    TfrmIconEdit *iconFrame = c.kind == Kind::IconEdit ? static_cast<TfrmIconEdit *>(c.widget) : nullptr;
    TfrmRecColor *colourFrame = c.kind == Kind::RecColor ? static_cast<TfrmRecColor *>(c.widget) : nullptr;
    if (f->DataType == 130 && colourFrame)
        edit = colourFrame->Edit;
    else if (iconFrame)
        edit = iconFrame->ComboEdit->Edit;
    else if (c.kind == Kind::ComboEdit)
        edit = static_cast<TfrmComboEdit *>(c.widget)->Edit;
    if (!edit)
        return;
    bool changed = false;
    if (f->AutoComplete == 1) {
        std::string text, second;
        int32_t element = 0;
        if (SelectDirElement(f->DirFolderId, f->DirFieldId, text, second, element) == 1) {
            edit->setText(QString::fromStdString(text));
            if (f->DataType == 100)
                if (QByteArray *s = streamOf(f)) {
                    s->clear();
                    if (!second.empty())
                        *s = bytesOfHex(second);
                }
            if (f->DataType == 130) {
                f->ExtraText = second;
                if (colourFrame)
                    if (auto col = platform::color::stringToColor(QString::fromStdString(second)))
                        colourFrame->SetSwatchColor(*col);
            }
            FillLinkedFields(c, element);
            changed = true;
        }
    } else if (f->DataType == 130) {
        if (f->Edit(false) == 1 && colourFrame) {
            platform::color::TColor col = platform::color::clWindow;
            if (auto cc = platform::color::stringToColor(QString::fromStdString(f->ExtraText)))
                col = *cc;
            colourFrame->SetSwatchColor(col);
            colourFrame->Edit->setText(QString::fromStdString(f->Value));
        }
        return;
    } else {
        f->Value = edit->text().toStdString();
        const bool enabled = JRecRefEditEnabled;
        if (f->DataType == 102)
            JRecRefEditEnabled = true;
        int r = 2;
        try {
            r = editWithRecordId(*f, recordId_, false);
        } catch (...) {
            JRecRefEditEnabled = enabled;
            throw;
        }
        JRecRefEditEnabled = enabled;
        if (r == 1) {
            edit->setText(QString::fromStdString(f->Value));
            changed = true;
        }
    }
    if (changed && f->DataType == 100 && iconFrame)
        showIcon(iconFrame->Image, streamOf(f));
}

void TfrmJRecEditD::ImageClick(const Control &c) {
    if (!c.field) {
        showError(kNoField);
        return;
    }
    auto *img = static_cast<TImageW *>(c.widget);
    const QRect place = img->geometry();
    if (c.field->Edit(readOnly(c)) == 1) {
        const QByteArray *s = streamOf(c.field);
        if (s && !s->isEmpty())
            img->loadPictureText(s->toStdString());
        else
            img->clearPicture();
    }
    img->stretch = true;
    img->setGeometry(place);
    img->update();
}

void TfrmJRecEditD::BitBtnClick(const Control &c) {
    if (!c.field) {
        showError(kNoField);
        return;
    }
    editWithRecordId(*c.field, recordId_, readOnly(c));
}

void TfrmJRecEditD::MPClearClick(QWidget *on) {
    auto *edit = qobject_cast<QLineEdit *>(on);
    if (!edit)
        return;
    const Control *c = controlOf(edit);
    if (!c || !c->field || (c->kind != Kind::ComboEdit && c->kind != Kind::IconEdit))
        return;
    c->field->Clear();
    edit->clear();
    if (c->kind == Kind::IconEdit && c->field->DataType == 100)
        static_cast<TfrmIconEdit *>(c->widget)->Image->clear();
}

// ---- confirmation ----

bool TfrmJRecEditD::CheckTexts() {
    for (const Control &c : PanelChildren()) {
        if (!c.field)
            continue;
        QString text;
        if (c.kind == Kind::Edit)
            text = static_cast<QLineEdit *>(c.widget)->text();
        else if (c.kind == Kind::ComboBox)
            text = static_cast<QComboBox *>(c.widget)->currentText();
        else if (c.kind == Kind::ComboEdit)
            text = static_cast<TfrmComboEdit *>(c.widget)->Edit->text();
        else
            continue;
        std::string message;
        if (!text.isEmpty() && !c.field->IsValidText(text.toStdString()))
            message = "Некорректный ввод данных!";
        else if (text.isEmpty() && c.field->NotNull)
            message = "Не заполнено обязательное поле '" + c.field->Name + "'!";
        if (!message.empty()) {
            showError(message);
            c.widget->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmJRecEditD::CollectValues() {
    for (const Control &c : PanelChildren()) {
        TDspField *f = c.field;
        if (!f || c.kind == Kind::Label)
            continue;
        switch (c.kind) {
        case Kind::Edit:
            f->Value = static_cast<QLineEdit *>(c.widget)->text().toStdString();
            break;
        case Kind::ComboBox:
            f->Value = static_cast<QComboBox *>(c.widget)->currentText().toStdString();
            break;
        case Kind::DateTimePicker: {
            auto *p = static_cast<TDateTimePickerW *>(c.widget);
            f->Value.clear();
            auto partOf = [](const TDateTimePickerW *q) {
                const double v = momentOf(q->dateTime());
                return q->kind() == TDateTimePickerW::dtkDate ? std::floor(v) : v - std::floor(v);
            };
            if (f->DataType == 12) {
                if (p->checked())
                    f->Value = formatMoment(journalcore::journalFormat().shortDateFormat.c_str(), momentOf(p->dateTime()));
            } else if (f->DataType == 13) {
                if (p->checked())
                    f->Value = formatMoment("hh:nn", momentOf(p->dateTime()));
            } else if (f->DataType == 35) {
                double sum = p->checked() ? partOf(p) : 0;
                for (const Control &o : PanelChildren())
                    if (o.widget != c.widget && o.kind == Kind::DateTimePicker && o.field == f) {
                        auto *q = static_cast<TDateTimePickerW *>(o.widget);
                        if (q->checked())
                            sum += partOf(q);
                        break;
                    }
                if (sum > 0)
                    f->Value = formatMoment("dd.mm.yy hh:nn", sum);
            }
            break;
        }
        case Kind::Memo:
            f->Value = memoText(static_cast<QPlainTextEdit *>(c.widget));
            break;
        case Kind::ComboEdit:
            f->Value = static_cast<TfrmComboEdit *>(c.widget)->Edit->text().toStdString();
            break;
        case Kind::IconEdit:
            f->Value = static_cast<TfrmIconEdit *>(c.widget)->ComboEdit->Edit->text().toStdString();
            break;
        case Kind::RecColor: {
            auto *fr = static_cast<TfrmRecColor *>(c.widget);
            f->ExtraText = platform::color::colorToString(fr->SwatchColor()).toStdString();
            f->Value = fr->Edit->text().toStdString();
            break;
        }
        case Kind::Image:
        case Kind::RecRefs:
            break;
        default:
            continue; // push buttons: their editors keep their data
        }
        if (f->NotNull && !f->HasValue()) {
            showError("Не заполнено обязательное поле '" + f->Name + "'!");
            if (c.windowed)
                c.widget->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmJRecEditD::BuildRecordXml() {
    std::string stored;
    if (!add_ || insert_) {
        if (!DM || !DM->CheckConnected(true))
            return false;
        std::string error;
        try {
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?;", {int64_t(recordId_)});
            if (!rows.empty())
                stored = journaldb::bytesOf(rows[0][0]);
            w.commit();
        } catch (const std::exception &e) {
            error = e.what();
        }
        if (!error.empty()) {
            showError("Ошибка при чтении данных по текущей записи из БД:\n" + error);
            return false;
        }
    }
    std::vector<TDspField *> saving;
    for (const Control &c : PanelChildren()) {
        if (!c.field || c.kind == Kind::Label)
            continue;
        const int32_t t = c.field->DataType;
        if (c.kind != Kind::Button || t == 153 || t == 154 || t == 200)
            saving.push_back(c.field);
    }
    try {
        ResultXml = journalcore::RecordXmlFrom(stored, saving);
    } catch (const std::exception &e) {
        showError(std::string("Ошибка при чтении данных по текущей записи из БД:\n") + e.what());
        return false;
    }
    return true;
}

void TfrmJRecEditD::BtnOkClick() {
    if (!CheckTexts())
        return;
    for (const Control &c : controls_)
        if (c.kind == Kind::RecRefs && c.field && c.widget->isVisibleTo(this))
            if (auto *ref = dynamic_cast<TDspJRecRefField *>(c.field))
                static_cast<journalcore::RecordRefsFrame *>(c.widget)->StoreRefs(*ref);
    if (!CollectValues() || !BuildRecordXml())
        return;
    done(1);
}

void TfrmJRecEditD::BtnPrintClick() {
    if (!journalWindow_ || !journalcore::designedFormPrints())
        return;
    const QList<QAction *> items = PMTemplays->actions();
    if (items.size() == 1) {
        journalWindow_->PrintWithTemplate(items.first()->data().toInt());
        return;
    }
    PMTemplays->popup(QCursor::pos());
}

void TfrmJRecEditD::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (shown_)
        return;
    shown_ = true;
    if (add_)
        FillFromPlanner();
    if (!add_ || insert_)
        LoadRecord();
}

int32_t ExecuteDesignedRecordForm(bool view, bool add, bool insert, QByteArray *output, int32_t journalId,
                                  int32_t recordId, journalcore::JournalWindowLink *journalWindow) {
    TfrmJRecEditD form(view, add, insert, journalId, recordId, journalWindow, QApplication::activeWindow());
    form.LoadForm();
    const int r = form.exec();
    if (r == 1 && output)
        *output = QByteArray::fromStdString(form.ResultXml);
    return r == 1 ? 1 : 2;
}
