/*
 * Gives a mimic a button that shows and opens one journal record. The stored properties carry the
 * record, the field and the caption source; after they are restored, RefreshCaption reads the
 * field's type, lets the matching field object turn the record's XML into text and sets that as
 * the caption. A click passes the record id on to the record API. The settings dialog writes its
 * choices straight into the button, so ShowEditWindow only has to report them.
 */
#include "DspJRecBtn.h"

#include "DspJRecBtnCfg.h"
#include "DspRecordInfo.h"
#include "PkgState.h"

#include "DataModule.h"
#include "DspField.h"
#include "RecordApi.h"

#include <stdexcept>

TDspJRecBtn::TDspJRecBtn(QWidget *owner) : TDspButton(owner) {
    SetCaption(QStringLiteral("Запись журнала"));
    resize(100, 25);
}

TDspJRecBtn::~TDspJRecBtn() = default;

void TDspJRecBtn::GetStoredMOPropList(TMOPropList &list) {
    static const char *const props[][2] = {
        {"Caption", "Текст"},
        {"ShowHint", "Показывать подсказку"},
        {"Hint", "Подсказка"},
        {"Font", "Шрифт"},
        {"PBaseFontSize", "Размер шрифта"},
        {"Flat", "Плоская"},
        {"Transparent", "Прозрачная"},
        {"PJRecId", "Идентификатор журнала"},
        {"PTextFree", "Произвольная надпись"},
        {"PIdField", "Идентификатор поля для надписи"},
    };
    for (const auto &p : props)
        list.AddProp(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
}

void TDspJRecBtn::RefreshCaption() {
    if (textFree_ || !DM)
        return;
    try {
        if (!DM->CheckConnected(false))
            return;
        TDM::Work w = DM->IBTr();
        const auto field = w.query("SELECT DATA_TYPE, ID_REF_DOC_FIELD FROM DOC_FIELDS WHERE ID = ?", {int64_t(fieldId_)});
        if (field.empty())
            throw std::runtime_error("Поле не найдено!");
        const int32_t type = static_cast<int32_t>(fb::asInt(field[0][0]));
        // An external reference shows nothing of the record itself; a type the family does not
        // know has no text.
        std::unique_ptr<TDspField> f = type == 103 ? nullptr : TDspFieldFactory(type);
        if (!f) {
            w.commit();
            return;
        }
        f->Id = fieldId_;
        f->RefFieldId = static_cast<int32_t>(fb::asInt(field[0][1]));
        std::string caption = Caption().toStdString();
        const auto record = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?", {int64_t(recordId_)});
        // Without such a record, or with null attributes, the caption already held goes through
        // Resolve below in place of a loaded text.
        if (!record.empty() && !fb::isNull(record[0][0])) {
            DM->Nav().ParseMS_(QByteArray::fromStdString(journaldb::bytesOf(record[0][0])));
            f->LoadFromNav(recordId_, DM->Nav());
            caption = journalcore::LoadedFieldText(*f);
        }
        f->Value = caption;
        f->Resolve(false);
        caption = f->Value;
        // Committed before the caption is set, so a failure in a database step leaves the old
        // text.
        w.commit();
        SetCaption(QString::fromStdString(caption));
    } catch (...) {
        // The restored caption stays; the mimic shows no message for it.
    }
}

void TDspJRecBtn::Click() {
    // ShowRecord takes a view-only flag, the reverse of the right, hence the negation.
    dsppkg::ShowRecord(recordId_, !dsppkg::CheckEditRight(false, false));
}

bool TDspJRecBtn::ShowEditWindow(bool, int32_t x, int32_t y) {
    TfrmDspJRecBtnCfg dlg(this, dsppkg::hmiWindow());
    dlg.move(x, y);
    JVMOI::BringFormToDisplay(&dlg);
    // Accepting the dialog with nothing changed also gives false.
    return dlg.exec() == QDialog::Accepted && dlg.Changed();
}
