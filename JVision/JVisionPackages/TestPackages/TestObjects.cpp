/*
 * Hands the test classes to the host and carries out what the host then asks of each object.
 * Registration passes each class's meta-object with its captions and also stores the host pointer,
 * which an object uses after restoring to report a load error; shutting the package down clears
 * that pointer. Saved content travels by separate routes: named properties, a raw byte stream and
 * an XML node. Passports reach the host through the polling callbacks, and undefined ones are
 * skipped.
 */
#include "TestObjects.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QIODevice>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
// Both counters run for as long as the library stays loaded and are not reset by a shutdown, so
// repeated cycles add up.
int initCount = 0;
int deinitCount = 0;
// Borrowed, not owned. Set by registration and null after DEINITMOBPL, so users must check it; it
// is also null when the package was registered without a host.
TJVControl *packageHost = nullptr;

QIcon colourIcon(const QColor &c) {
    QPixmap p(24, 24);
    p.fill(c);
    return QIcon(p);
}
} // namespace

// ---------------------------------------------------------------------------------------------

TTestAllTypes::TTestAllTypes(QWidget *owner)
    : TControl(owner), passp_(new TPasspHeadObject(this)), passp2_(new TPasspHeadObject(this)) {
    // The default size. The passport objects are created with this object as parent, so Qt deletes
    // them along with it.
    resize(60, 30);
}

// Pairs property names with the captions to display. The stored list below passes empty captions,
// as it names what to save.
void TTestAllTypes::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("Text"), QStringLiteral("Текст"));
    list.AddProp(QStringLiteral("Color"), QStringLiteral("Цвет"));
    list.AddProp(QStringLiteral("Font"), QStringLiteral("Шрифт"));
}

void TTestAllTypes::GetStoredMOPropList(TMOPropList &list) {
    // These must match the Q_PROPERTY names exactly, since they are passed on as text. Data and
    // Items are absent because the stream and the XML node carry them; RestoreCount is working
    // state and is not saved.
    for (const char *name : {"Bool", "Int", "Int16", "Int8", "UInt", "UInt16", "UInt8", "Int64", "Real", "Float",
                             "Text", "Alignment", "Options", "Color", "BackColor", "Font", "Passp", "Passp2"})
        list.AddProp(QString::fromLatin1(name), QString());
}

// Resetting here and counting afterwards leaves RestoreCount at 1 after one complete restore; 2
// would mean that the closing call came twice.
void TTestAllTypes::BeforeRestoreProperties() { RestoreCount = 0; }
void TTestAllTypes::AfterRestoreProperties(bool fromEditor) {
    ++RestoreCount;
    // An object that finds something wrong while its mimic loads tells the mimic's error list.
    if (!fromEditor && Text == QStringLiteral("сообщить об ошибке") && packageHost)
        if (auto *errors = packageHost->GetInterface<IJVMnemoLoadErrors>(); errors && errors->IsMnemoLoading(this))
            errors->AddMnemoLoadError(this, QStringLiteral("Объект: текст не задан"));
}

// Writes the bytes alone, with no length in front.
void TTestAllTypes::GetControlData(QIODevice &stream) { stream.write(Data); }

// As no length is stored, everything up to the end of the stream is taken; the stream handed in
// must hold this object's data and nothing after it.
void TTestAllTypes::SetControlData(QIODevice &stream) { Data = stream.readAll(); }

void TTestAllTypes::GetXMLControlData(pugi::xml_node node) {
    // An empty list writes no Items element at all; reading copes with its absence.
    if (Items.isEmpty())
        return;
    pugi::xml_node items = node.append_child("Items");
    // One Item element per string keeps order, duplicates and empty strings. The text goes through
    // UTF-8 in both directions.
    for (const QString &i : Items)
        items.append_child("Item").text().set(i.toUtf8().constData());
}

void TTestAllTypes::SetXMLControlData(pugi::xml_node node) {
    // Clearing first means that a node without Items yields an empty list instead of leaving old
    // entries. The loop simply does not run on a missing child.
    Items.clear();
    for (pugi::xml_node i : node.child("Items").children("Item"))
        Items.append(QString::fromUtf8(i.text().get()));
}

void TTestAllTypes::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    // The two passports go to different groups, so one object exercises both. The returned handles
    // are not kept, as PasspsChanged here reads nothing.
    if (!passp_->GetUndefined())
        addProc(passp_->PasspHead, pgNormal);
    if (!passp2_->GetUndefined())
        addProc(passp2_->PasspHead, pgFast);
}

void TTestAllTypes::PasspsChanged(TPasGroup, const TCBGetPasspState &, const TCBGetPasspErrorString &) {}

// The pointer leads into the passport object itself, so it is not a copy and lasts only as long as
// this object. Null stands for an undefined passport.
TPasspHead *TTestAllTypes::GetPassp() { return passp_->GetUndefined() ? nullptr : &passp_->PasspHead; }

bool TTestAllTypes::SetPassp(const TPasspHead *head, uint8_t valueKind) {
    // A null head is refused before anything is written, so the old passport stays intact. Passp2
    // is not reachable this way.
    if (!head)
        return false;
    passp_->PasspHead = *head;
    passp_->ValueKind = valueKind;
    return true;
}

// ---------------------------------------------------------------------------------------------

TTestLamp::TTestLamp(QWidget *owner) : TControl(owner), passp_(new TPasspHeadObject(this)) { resize(20, 20); }

void TTestLamp::MoveSelf(int x, int y, int w, int h) {
    // The geometry is set before the notifier runs, so the listener already sees the new position
    // and size.
    setGeometry(x, y, w, h);
    if (moved_)
        moved_();
}

void TTestLamp::GetPublishedMOPropList(TMOPropList &list) { list.AddProp(QStringLiteral("Caption"), QStringLiteral("Надпись")); }

void TTestLamp::GetStoredMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("Caption"), QString());
    list.AddProp(QStringLiteral("OnColor"), QString());
    list.AddProp(QStringLiteral("Lit"), QString());
    list.AddProp(QStringLiteral("Passp"), QString());
}

void TTestLamp::BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) {
    BaseHeight = baseHeight;
    BaseWidth = baseWidth;
}

void TTestLamp::ScaleChanged(double scale) { LastScale = scale; }
// Replaces any earlier notifier; an empty one turns the notifications in MoveSelf off.
void TTestLamp::MovingObject(const TCBMOMovedOrResized &notifier) { moved_ = notifier; }
void TTestLamp::SetAdjustMode() { ++AdjustCalls; }
void TTestLamp::SetWorkMode() { ++WorkCalls; }

// Blocks in a modal dialog until the user closes it. The dialog lives on the stack and owns its
// layout and widgets, so all of them go when the function returns. The object names let the dialog
// and its edit field be found from outside.
bool TTestLamp::ShowEditWindow(bool, int32_t x, int32_t y) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("TestLampSettings"));
    dialog.setWindowTitle(QStringLiteral("Настройка лампы"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit(Caption, &dialog);
    edit->setObjectName(QStringLiteral("CaptionEdit"));
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.move(x, y);
    // Cancelling or closing the window leaves Caption untouched and answers false; only OK copies
    // the text, even if it is unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Caption = edit->text();
    return true;
}

void TTestLamp::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    // The lamp asks for the fast group only.
    if (!passp_->GetUndefined())
        addProc(passp_->PasspHead, pgFast);
}

// ---------------------------------------------------------------------------------------------

TTestScaled::TTestScaled(QWidget *owner) : TControl(owner) { resize(40, 40); }

void TTestScaled::GetPublishedMOPropList(TMOPropList &list) { list.AddProp(QStringLiteral("Kind"), QStringLiteral("Вид")); }

void TTestScaled::GetStoredMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("Kind"), QString());
    list.AddProp(QStringLiteral("Ratio"), QString());
}

void TTestScaled::SetScale(double scale) {
    // Computed from the fixed base of 40 and not from the current size, so repeated calls do not
    // accumulate. Ratio widens only the width: Ratio 2 at scale 0.5 gives 40 by 20. Fractions are
    // cut off and neither side drops below 10, so scale 0.1 with Ratio 1 gives 10 by 10.
    resize(std::max(10, static_cast<int>(40 * Ratio * scale)), std::max(10, static_cast<int>(40 * scale)));
}

void TTestScaled::GetXMLControlData(pugi::xml_node node) {
    if (!Mode.isEmpty())
        node.append_attribute("Mode").set_value(Mode.toUtf8().constData());
}

// A missing attribute reads as an empty string, which resets Mode and matches the writer's habit
// of omitting it when empty.
void TTestScaled::SetXMLControlData(pugi::xml_node node) { Mode = QString::fromUtf8(node.attribute("Mode").value()); }

// With blending disabled the value passed in is ignored and full opacity, 255, is recorded.
void TTestScaled::AlphaBlendChanged(bool enabled, uint8_t value) { AlphaValue = enabled ? value : 255; }

// ---------------------------------------------------------------------------------------------

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (!registerProc)
            return false;
        // Kept before the classes are registered, so an object created during registration could
        // already reach the host.
        packageHost = host;
        // The icons are local and passed by address, so those addresses are valid only until this
        // function returns.
        const QIcon allTypes = colourIcon(QColor(0, 128, 255));
        const QIcon lamp = colourIcon(QColor(0, 200, 0));
        bool ok = registerProc(kTestAllTypesId, &TTestAllTypes::staticMetaObject, QStringLiteral("Все типы"),
                               QStringLiteral("Объект со свойствами всех типов"), &allTypes,
                               QStringLiteral("Проверка"));
        // The call stands left of "&& ok" so that it is made even when an earlier class was
        // refused; the other order would skip it. The same holds for the next class.
        ok = registerProc(kTestLampId, &TTestLamp::staticMetaObject, QStringLiteral("Лампа"),
                          QStringLiteral("Лампа с окном настройки"), &lamp, QStringLiteral("Проверка")) &&
             ok;
        ok = registerProc(kTestScaledId, &TTestScaled::staticMetaObject, QStringLiteral("Масштаб"),
                          QStringLiteral("Объект, меняющий размер сам"), nullptr, QStringLiteral("Проверка 2")) &&
             ok;
        // At run time a class the catalogue does not list is refused: the package still works.
        return host ? true : ok;
    } catch (...) {
        return false;
    }
}

// Counts every call, with no guard against being called twice in a row.
JVISION_EXPORT void INITMOBPL() { ++initCount; }
JVISION_EXPORT void DEINITMOBPL() {
    ++deinitCount;
    // The host may be gone after this point, so the pointer is dropped; a later registration sets
    // it again.
    packageHost = nullptr;
}

// For the tests: how often the package was brought up and down.
JVISION_EXPORT int TESTOBJECTS_INITCOUNT() { return initCount; }
JVISION_EXPORT int TESTOBJECTS_DEINITCOUNT() { return deinitCount; }
