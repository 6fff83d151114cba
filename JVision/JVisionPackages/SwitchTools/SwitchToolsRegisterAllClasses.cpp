/*
 * Connects the package with its host and holds what its elements share: the host's interfaces, the
 * voltage class table and the drawing helpers. Registration fills the table with defaults, takes
 * the interfaces, offers each class to the host's callback and only then reads the project's table
 * from XML. Elements look colours up by index through VoltageClassTColor. ReleaseSwitchToolsHost
 * drops the interfaces and the folder at the end, so code that uses an interface has to allow for
 * null.
 */
#include "SwitchToolsRegisterAllClasses.h"

#include "BusLine.h"
#include "ConnectElmt.h"
#include "CutOff.h"
#include "Ground.h"
#include "KRUnone.h"
#include "KRUswitch.h"
#include "Protector.h"
#include "Switch.h"
#include "TU.h"
#include "lPenUnit.h"

#include "CommonUnits/XmlText.h"
#include "Platform/Color.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>

// The position in this array is the voltage class index that elements keep in their properties.
std::array<TVoltageClass, kVoltageClassCount> arVoltageClass;

// These pointers are borrowed from the host and never deleted here. TakeSwitchToolsHost sets them
// all together, and ReleaseSwitchToolsHost clears them.
IJVMnemoDialog *JVMnemoDialog = nullptr;
IJVColorDialog *JVColorDialog = nullptr;
IJVFontDialog *JVFontDialog = nullptr;
IJVParamPicker *JVParamPicker = nullptr;
IJVProjectInfo *JVProjectInfo = nullptr;
IJVPasspWrite *JVPasspWrite = nullptr;
IJVOpenDialog *JVOpenDialog = nullptr;
IJVEvents2 *JVEvents2 = nullptr;
IJVZuzudaz *JVZuzudaz = nullptr;
IJVMnemoLoadErrors *JVMnemoLoadErrors = nullptr;
IJVTransparency *JVTransparency = nullptr;
IJVMnemoObjectInformation *JVMnemoObjectInformation = nullptr;
IJVExtensionsSettings *JVExtensionsSettings = nullptr;
IJVApplication *JVApplication = nullptr;
IJVAlarms *JVAlarms = nullptr;
IJVPasspErrors2 *JVPasspErrors2 = nullptr;
// -1 means that no event group is open.
int32_t ZolvarDebugGroup = -1;

namespace {

// Set by ReadFile, or by SaveFile when still empty; cleared on release so that the next project's
// folder is asked for afresh.
QString fileFolder;

// The largest file the table is read from.
constexpr qint64 kMaxFileSize = 1024 * 1024;

struct DefaultRow {
    const char *name;
    int32_t color;
};

// Defaults for rows 0 to 17. The order is the class index, so moving a row would recolour the
// elements that refer to it.
const DefaultRow kDefaults[18] = {
    {"Неопределенный", 0x00FFCF00},      {"Переменный 0,23 кВ", 0x00003000}, {"Переменный 0,4 кВ", 0x00525252},
    {"Переменный 0,35 кВ", 0x00FFFF00},  {"Переменный 6 кВ", 0x00648533},    {"Переменный 10 кВ", 0x00993433},
    {"Номинал генераторов", 0x00FF5855}, {"Переменный 35 кВ", 0x00AA00A8},   {"Переменный 110 кВ", 0x005555FF},
    {"Переменный 150 кВ", 0x0000AA01},   {"Переменный 220 кВ", 0x00FFFFCE},  {"Переменный 330 кВ", 0x00FF5855},
    {"Переменный 500 кВ", 0x00000000},   {"Переменный 750 кВ", 0x000000AA},  {"Переменный 1150 кВ", 0x00AA00A8},
    {"Постоянный 400 кВ", 0x00205388},   {"Постоянный 800 кВ", 0x00555555},  {"Постоянный 1500 кВ", 0x0055FF56},
};

QString fileName() {
    return fileFolder + QStringLiteral("/SwitchTools.xml");
}

// Failures to read, parse and replace the file all share this text.
TVoltageFileError fileError() {
    return TVoltageFileError(QStringLiteral("Ошибка создания файла ") + fileName());
}

// The project folder from the host ("" when it has none or the call fails).
QString projectFolder() {
    QString folder;
    try {
        JVProjectInfo->GetProjectFolder(folder);
    } catch (...) {
        folder.clear();
    }
    return folder;
}

// Takes a decimal number, signed or unsigned, that fits in 32 bits. "-1" and "4294967295" give the
// same value; hexadecimal text is refused.
bool parseColor(const char *text, int32_t &value) {
    const QString s = QString::fromUtf8(text).trimmed();
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void FillVoltageClassDefaults() {
    // Rows after the named ones are numbered from 1: row 18 gets number 1 and row 25 number 8.
    for (int i = 0; i < kVoltageClassCount; ++i) {
        if (i < 18) {
            arVoltageClass[i] = {TColor(kDefaults[i].color), QString::fromUtf8(kDefaults[i].name)};
        } else {
            arVoltageClass[i] = {TColor(0), QStringLiteral("Пользовательский ") + QString::number(i - 17)};
        }
    }
}

// An index outside the table gives colour 0 instead of reading past the array, so callers may pass
// a property value unchecked.
TColor VoltageClassTColor(int index) {
    if (index < 0 || index >= kVoltageClassCount)
        return TColor(0);
    return arVoltageClass[index].Color;
}

QString VoltageClassFolder() {
    return fileFolder;
}

void ReadFile() {
    // Defaults go in first, so a file with fewer items than the table leaves the remaining rows at
    // their defaults.
    FillVoltageClassDefaults();
    if (!JVProjectInfo)
        return;
    // The subfolder is appended without a separator, so the host's folder has to end with one.
    fileFolder = projectFolder() + QStringLiteral("JVision/Extensions");
    const QString name = fileName();
    // A missing file is no error: the project simply uses the defaults.
    if (!QFileInfo::exists(name)) {
        FillVoltageClassDefaults();
        return;
    }
    // An oversized file is logged and skipped, while an unreadable or malformed one throws.
    if (QFileInfo(name).size() > kMaxFileSize) {
        platform::log::warning("SwitchTools: " + name.toStdString() +
                               " is larger than 1 MiB; the voltage classes keep "
                               "their defaults");
        return;
    }
    const std::optional<std::string> data = platform::readFile(QFile::encodeName(name).toStdString());
    if (!data)
        throw fileError();
    // The encoding the declaration names; without one UTF-8, or windows-1251 when the bytes are
    // not UTF-8.
    pugi::xml_document doc;
    std::string error;
    if (!loadXmlBytes(doc, *data, error))
        throw fileError();
    const pugi::xml_node root = doc.document_element();
    if (!root)
        throw fileError();
    int row = 0;
    for (pugi::xml_node item : root.children()) {
        // Comments and stray text between the items do not use up a row. The element's name is not
        // checked; its position alone decides the row.
        if (item.type() != pugi::node_element)
            continue;
        // The table has 26 rows: nodes beyond them are left out.
        if (row >= kVoltageClassCount) {
            platform::log::warning("SwitchTools: " + name.toStdString() + " has more than " +
                                   std::to_string(kVoltageClassCount) + " items; those after the " +
                                   std::to_string(kVoltageClassCount) + "th are left out");
            break;
        }
        int32_t color = 0;
        const pugi::xml_attribute attr = item.attribute("Color");
        // The colour is required, but an item without text just gets an empty name.
        if (!attr || !parseColor(attr.value(), color))
            throw fileError();
        arVoltageClass[row].Color = TColor(color);
        arVoltageClass[row].Name = QString::fromUtf8(item.child_value());
        ++row;
    }
}

// Writes the whole table, default rows included, in the form that ReadFile takes back. It does
// nothing without a project interface.
void SaveFile() {
    if (!JVProjectInfo)
        return;
    if (fileFolder.isEmpty())
        fileFolder = projectFolder() + QStringLiteral("JVision/Extensions");
    QDir dir(fileFolder);
    // mkdir makes only the last folder of the path, so the one above it must already exist.
    if (!dir.exists() && !QDir().mkdir(fileFolder))
        throw TVoltageFileError(QStringLiteral("Cannot create ") + fileFolder);

    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("VoltageClassList");
    for (const TVoltageClass &row : arVoltageClass) {
        pugi::xml_node item = root.append_child("Item");
        item.append_attribute("Color") = row.Color.Value;
        item.append_child(pugi::node_pcdata).set_value(row.Name.toUtf8().constData());
    }
    // The document is built completely in memory before the file on disk is touched.
    std::ostringstream text;
    doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    // The new file replaces the old one only when the old one is kept as the backup.
    platform::ReplaceOptions options;
    options.backupPath = QFile::encodeName(fileFolder + QStringLiteral("/SwitchTools.bak")).toStdString();
    std::string error;
    if (!platform::replaceFile(QFile::encodeName(fileName()).toStdString(), text.str(), options, &error)) {
        platform::log::warning("SwitchTools: " + fileName().toStdString() + ": " + error);
        throw fileError();
    }
}

namespace {
// Runs proc and turns its exceptions into a message box and a false result. TVoltageFileError is
// caught first so that its own text is shown; exceptions not derived from std::exception pass
// through.
bool reporting(void (*proc)(), QWidget *parent) {
    try {
        proc();
        return true;
    } catch (const TVoltageFileError &e) {
        platform::showMessageBox(QStringLiteral("Ошибка"), e.text(), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, parent);
    } catch (const std::exception &e) {
        platform::showMessageBox(QStringLiteral("Ошибка"), QString::fromUtf8(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, parent);
    }
    return false;
}
} // namespace

bool ReadFileReporting(QWidget *parent) {
    return reporting(&ReadFile, parent);
}

bool SaveFileReporting(QWidget *parent) {
    return reporting(&SaveFile, parent);
}

// ---------------------------------------------------------------------------------------------

bool TakeSwitchToolsHost(TJVControl *host) {
    if (!host)
        return false;
    // The interface type is deduced from the pointer passed in, so each call below asks the host
    // for exactly the type of its variable.
    auto take = [host](auto *&ref) {
        using I = std::remove_pointer_t<std::remove_reference_t<decltype(ref)>>;
        ref = host->GetInterface<I>();
        return ref != nullptr;
    };
    // The interfaces are collected in locals first. If one is missing the globals keep their
    // former values, so there is never a half-filled set.
    IJVMnemoDialog *mnemoDialog = nullptr;
    IJVColorDialog *colorDialog = nullptr;
    IJVFontDialog *fontDialog = nullptr;
    IJVParamPicker *paramPicker = nullptr;
    IJVProjectInfo *projectInfo = nullptr;
    IJVPasspWrite *passpWrite = nullptr;
    IJVOpenDialog *openDialog = nullptr;
    IJVEvents2 *events2 = nullptr;
    IJVZuzudaz *zuzudaz = nullptr;
    IJVMnemoLoadErrors *loadErrors = nullptr;
    IJVTransparency *transparency = nullptr;
    IJVMnemoObjectInformation *objectInfo = nullptr;
    IJVExtensionsSettings *extSettings = nullptr;
    IJVApplication *application = nullptr;
    IJVAlarms *alarms = nullptr;
    IJVPasspErrors2 *passpErrors = nullptr;
    // A new interface needs a local, a take call here, an assignment below and a reset in
    // ReleaseSwitchToolsHost.
    const bool all = take(mnemoDialog) && take(colorDialog) && take(fontDialog) && take(paramPicker) &&
                     take(projectInfo) && take(passpWrite) && take(openDialog) && take(events2) && take(zuzudaz) &&
                     take(loadErrors) && take(transparency) && take(objectInfo) && take(extSettings) &&
                     take(application) && take(alarms) && take(passpErrors);
    if (!all)
        return false;
    JVMnemoDialog = mnemoDialog;
    JVColorDialog = colorDialog;
    JVFontDialog = fontDialog;
    JVParamPicker = paramPicker;
    JVProjectInfo = projectInfo;
    JVPasspWrite = passpWrite;
    JVOpenDialog = openDialog;
    JVEvents2 = events2;
    JVZuzudaz = zuzudaz;
    JVMnemoLoadErrors = loadErrors;
    JVTransparency = transparency;
    JVMnemoObjectInformation = objectInfo;
    JVExtensionsSettings = extSettings;
    JVApplication = application;
    JVAlarms = alarms;
    JVPasspErrors2 = passpErrors;
    // The event group is optional: if it cannot be opened, taking the host still succeeds.
    try {
        ZolvarDebugGroup = JVEvents2->OpenUserEventsGroup(QStringLiteral("Zolvar_Debug"), QString());
    } catch (...) {
        ZolvarDebugGroup = -1;
    }
    return true;
}

void ReleaseSwitchToolsHost() {
    JVMnemoDialog = nullptr;
    JVColorDialog = nullptr;
    JVFontDialog = nullptr;
    JVParamPicker = nullptr;
    JVProjectInfo = nullptr;
    JVPasspWrite = nullptr;
    JVOpenDialog = nullptr;
    JVEvents2 = nullptr;
    JVZuzudaz = nullptr;
    JVMnemoLoadErrors = nullptr;
    JVTransparency = nullptr;
    JVMnemoObjectInformation = nullptr;
    JVExtensionsSettings = nullptr;
    JVApplication = nullptr;
    JVAlarms = nullptr;
    JVPasspErrors2 = nullptr;
    ZolvarDebugGroup = -1;
    fileFolder.clear();
    // Only the names are emptied; the colours stay, so VoltageClassTColor still answers as before.
    for (TVoltageClass &row : arVoltageClass)
        row.Name.clear();
}

// ---------------------------------------------------------------------------------------------
// The registration table. A lane's class goes into its row (meta); rows without a class are skipped.

const std::array<TSwitchToolsClass, 10> &SwitchToolsClasses() {
    // Built on the first call and shared afterwards. The id in the TKRUnone row repeats kKRUnoneId
    // from its header, so the two have to be kept equal.
    static const std::array<TSwitchToolsClass, 10> rows = {{
        {"{C98C38FA-33DA-49E9-92B4-3EC5149C1BCF}", &TLLines::staticMetaObject, "Линия", "LINES", "Стандартные"},
        {"{81BB4701-F9AB-4702-AA43-B232E0F226A4}", &TBusLine::staticMetaObject, "Шина, Линия", "BUS",
         "Эл.оборудование"},
        {"{E610F9F0-6190-4E1A-B163-B6EE8316BC71}", &TElcConnect::staticMetaObject, "Соединение", "CONNECT",
         "Эл.оборудование"},
        {"{FC378EAE-5342-4A8C-8C9A-6B2F55486A0F}", &TCutOff::staticMetaObject, "Разъединитель", "RAZED",
         "Эл.оборудование"},
        {"{55F00DB1-B325-425F-BAD8-520F5EF526B4}", &TProtector::staticMetaObject, "Предохранитель", "PROTECTOR",
         "Эл.оборудование"},
        {"{7E20024B-816D-4570-9A03-82FF999C4006}", &TGround::staticMetaObject, "Заземление", "GROUND",
         "Эл.оборудование"},
        {"{2DB15DBD-D65A-4BC0-BC0B-B5B599718FCD}", &TSwitch::staticMetaObject, "Выключатель (привод)", "SWITCH",
         "Эл.оборудование"},
        {"{8B421A8E-7538-4A54-B502-4F5A6EED8BC0}", &TTU::staticMetaObject, "Трансформатор", "TRANSFORMATOR",
         "Эл.оборудование"},
        {"{2E1BACD5-982A-4111-8174-7BB220EE528A}", &TKRUnone::staticMetaObject, "Ячейка КРУ без оборудования",
         "KRUNONE", "Эл.оборудование"},
        {"{DC3E16F5-BB09-46B6-883E-B6DAD6EA9582}", &TKRUswitch::staticMetaObject, "Ячейка КРУ c выключателем",
         "KRUSWITCH", "Эл.оборудование"},
    }};
    return rows;
}

QString SwitchToolsClassComment(const TSwitchToolsClass &row) {
    if (row.meta && qstrcmp(row.meta->className(), "TLLines") == 0)
        return QStringLiteral("Набор линий");
    // The icon name also identifies the lines row when it has no class attached.
    if (qstrcmp(row.icon, "LINES") == 0)
        return QStringLiteral("Набор линий");
    return QStringLiteral("Элемент \"") + QString::fromUtf8(row.name) + QStringLiteral("\"");
}

// Collects the sizes present in the resources, for example BUS_32.png and BUS_16.png for "bus". A
// size that is missing is skipped, and with neither the icon is empty.
QIcon SwitchToolsIcon(const QString &name) {
    const QString upper = name.toUpper();
    QIcon icon;
    for (int size : {32, 16}) {
        const QString path = QStringLiteral(":/SwitchTools/icons/%1_%2.png").arg(upper).arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

// Returns true as soon as the callback has accepted at least one class, not only when it accepted
// them all.
bool RegisterAllHxStandardClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    bool result = false;
    try {
        FillVoltageClassDefaults();
        // A null host skips this step and registration goes on; a host that lacks an interface
        // ends it before any class is offered.
        if (host && !TakeSwitchToolsHost(host))
            return false;
        if (!registerProc)
            return false;
        {
            // The callback receives the address of this one variable, which is overwritten for
            // each row, so the pointer is good only during the call.
            QIcon icon;
            for (const TSwitchToolsClass &row : SwitchToolsClasses()) {
                if (!row.meta)
                    continue;
                icon = SwitchToolsIcon(QString::fromLatin1(row.icon));
                if (registerProc(TGUID::parse(row.id), row.meta, QString::fromUtf8(row.name),
                                 SwitchToolsClassComment(row), &icon, QString::fromUtf8(row.page)))
                    result = true;
            }
        }
        // Reading comes last, and its exceptions end in the handler below: a bad file shows no
        // message here and does not change the result.
        ReadFile();
    } catch (...) {
    }
    return result;
}

// ---------------------------------------------------------------------------------------------

namespace switchtools {

// So 2.5 gives 2 and 3.5 gives 4, where std::round would give 3 and 4. Sizes and points both go
// through here, which keeps them in step.
int Round(double v) {
    // std::nearbyint under the default rounding mode: halves go to the even neighbour.
    return static_cast<int>(std::nearbyint(v));
}

// Cuts towards zero: -1.7 gives -1, not -2.
int Trunc(double v) {
    return static_cast<int>(std::trunc(v));
}

double LimitScale(double scale) {
    // Since the test is "at least the minimum", a NaN fails it and also ends up as kMinScale.
    return scale >= kMinScale ? std::min(scale, kMaxScale) : kMinScale;
}

QColor ToQColor(TColor c) {
    const QColor q = platform::color::toQColor(c.Value);
    return q.isValid() ? q : QColor(Qt::black);
}

// Gives an empty text without a host or when the call fails; DrawErrorMark then draws nothing.
QString ShortErrorString(uint8_t code) {
    QString text;
    try {
        if (JVPasspErrors2)
            JVPasspErrors2->GetShortErrorString(code, text);
    } catch (...) {
        text.clear();
    }
    return text;
}

void Line(gdi::Canvas &canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// The font and the clear brush set here stay on the canvas afterwards, so a caller that draws on
// must set its own.
void DrawErrorMark(gdi::Canvas &canvas, int width, int height, uint8_t code) {
    const QString text = ShortErrorString(code);
    if (text.isEmpty())
        return;
    gdi::Font font = canvas.GetFont();
    font.Height = -7;
    font.Pitch = gdi::FontPitch::Variable;
    font.Color = platform::color::clRed;
    canvas.SetFont(font);
    canvas.SetBrushClear();
    const QSize extent = canvas.TextExtent(text);
    // Each half is divided separately: a width of 60 and a text of 21 start at 30 - 10 = 20. A
    // text wider than the element starts left of it.
    canvas.TextOut(Div(width, 2) - Div(extent.width(), 2), Div(height, 2) - Div(extent.height(), 2), text);
}

// Light lines at the top and left and grey ones at the right and bottom give a raised edge. The
// caller's pen is put back at the end.
void HoverFrame(gdi::Canvas &canvas, int width, int height, bool shortWhite) {
    const gdi::Pen pen = canvas.GetPen();
    canvas.SetPen(gdi::Pen{platform::color::clWhite, 1});
    // shortWhite ends the white lines one pixel earlier: for a width of 31 the top line goes to x
    // 30 instead of 31.
    const int w = shortWhite ? width - 1 : width;
    const int h = shortWhite ? height - 1 : height;
    Line(canvas, 0, 0, w, 0);
    Line(canvas, 0, 0, 0, h);
    canvas.SetPen(gdi::Pen{platform::color::clGray, 1});
    Line(canvas, width - 1, 0, width - 1, height - 1);
    Line(canvas, width - 1, height - 1, 0, height - 1);
    canvas.SetPen(pen);
}

void BeginGlyph(gdi::Canvas &canvas) {
    // The ink colour is read before the pen is replaced, so the glyph keeps the caller's colour at
    // width 1. The clear brush left behind makes later rectangles plain outlines.
    const TColor ink = canvas.GetPen().Color;
    canvas.SetBrushColor(platform::color::clBtnFace);
    canvas.FillRect(0, 0, 24, 24);
    canvas.SetPen(gdi::Pen{ink, 1});
    canvas.SetBrushClear();
}

} // namespace switchtools

void switchtools::ApplyHostTransparency(QWidget *form) {
    if (!form || !JVTransparency)
        return;
    try {
        // The host's value is scaled from 0..255 to 0..1, so 128 gives about 0.5. With blending
        // off the form is set back to opaque, which undoes an earlier setting; if the host throws,
        // the opacity stays as it was.
        if (JVTransparency->GetCurrentAlphaBlend())
            form->setWindowOpacity(JVTransparency->GetCurrentAlphaBlendValue() / 255.0);
        else
            form->setWindowOpacity(1.0);
    } catch (...) {
    }
}
