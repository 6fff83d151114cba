#pragma once
// The switchgear package: its registration, the host services its elements use, the table of the
// 26 voltage classes (the colours of every element) with its project file SwitchTools.xml, and the
// small drawing helpers shared by all elements.
#include "JVMOI.h"
#include "Platform/Gdi/Gdi.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>

// ---------------------------------------------------------------------------------------------
// Voltage classes.

struct TVoltageClass {
    TColor Color;
    QString Name;
};

enum TVoltageClassList : uint8_t {
    vcUnknown,
    vcAC_023kv,
    vcAC_04kv,
    vcAC_035kv,
    vcAC_6kv,
    vcAC_10kv,
    vcNormalGen,
    vcAC_35kv,
    vcAC_110kv,
    vcAC_150kv,
    vcAC_220kv,
    vcAC_330kv,
    vcAC_500kv,
    vcAC_750kv,
    vcAC_1150kv,
    vcDC_400kv,
    vcDC_800kv,
    vcDC_1500kv,
    user1,
    user2,
    user3,
    user4,
    user5,
    user6,
    user7,
    user8,
};

constexpr int kVoltageClassCount = 26;
constexpr int kFirstUserVoltageClass = user1; // names of rows from here on may be edited
constexpr int kVoltageClassNameLength = 30;   // longest name typed in the editor

// The table the elements paint with; edited in place by TFormClassVoltage.
extern std::array<TVoltageClass, kVoltageClassCount> arVoltageClass;

// The 26 default rows.
void FillVoltageClassDefaults();
// The stored colour of a class index; black (0) for an index outside the table.
TColor VoltageClassTColor(int index);

// An error of ReadFile or SaveFile, with the text the user is shown.
class TVoltageFileError : public std::runtime_error {
  public:
    explicit TVoltageFileError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

  private:
    QString text_;
};

// Loads the table: the defaults, then the rows of the project's file when there is one, in the
// encoding its declaration names (without one UTF-8, or windows-1251 when the bytes are not
// UTF-8). A file over 1 MiB leaves the defaults, items past the 26th are left out: one log line
// each. Without IJVProjectInfo the file is not touched. Throws TVoltageFileError ("Ошибка
// создания файла " and the file) when the file cannot be read.
void ReadFile();
// Stores the table in the project's file, in UTF-8 with its declaration, the previous file kept as
// SwitchTools.bak. Without IJVProjectInfo nothing is written. Throws TVoltageFileError: "Cannot
// create " and the folder when it cannot be made, "Ошибка создания файла " and the file when the
// previous one cannot be kept as the backup or the new one cannot be written (the old file stays).
void SaveFile();
// The folder of the file as ReadFile set it ("<project folder>JVision/Extensions"); empty before.
QString VoltageClassFolder();
// ReadFile or SaveFile showing a failure in the error box; false on failure.
bool ReadFileReporting(QWidget *parent = nullptr);
bool SaveFileReporting(QWidget *parent = nullptr);

// ---------------------------------------------------------------------------------------------
// Host services, taken by a registration with a host (all null before and after unloading).

extern IJVMnemoDialog *JVMnemoDialog;
extern IJVColorDialog *JVColorDialog;
extern IJVFontDialog *JVFontDialog;
extern IJVParamPicker *JVParamPicker;
extern IJVProjectInfo *JVProjectInfo;
extern IJVPasspWrite *JVPasspWrite;
extern IJVOpenDialog *JVOpenDialog;
extern IJVEvents2 *JVEvents2;
extern IJVZuzudaz *JVZuzudaz;
extern IJVMnemoLoadErrors *JVMnemoLoadErrors;
extern IJVTransparency *JVTransparency;
extern IJVMnemoObjectInformation *JVMnemoObjectInformation;
extern IJVExtensionsSettings *JVExtensionsSettings;
extern IJVApplication *JVApplication;
extern IJVAlarms *JVAlarms;
extern IJVPasspErrors2 *JVPasspErrors2;
// The handle of the user events group "Zolvar_Debug" (-1 when not opened).
extern int32_t ZolvarDebugGroup;

// Takes the 16 services in order and opens the events group; false at the first service the host
// lacks (the references are then left empty).
bool TakeSwitchToolsHost(TJVControl *host);
// Forgets every service, the file folder and the table's names.
void ReleaseSwitchToolsHost();

// The entry point's body (the export REGISTERALLMNEMOCLASSES calls it).
bool RegisterAllHxStandardClasses(TRegisterMOClassProc registerProc, TJVControl *host);

// One row of the registration table; meta is null for a class this build does not have.
struct TSwitchToolsClass {
    const char *id;
    const QMetaObject *meta;
    const char *name;
    const char *icon;
    const char *page;
};
// The ten rows in registration order.
const std::array<TSwitchToolsClass, 10> &SwitchToolsClasses();
// The comment registered with a row.
QString SwitchToolsClassComment(const TSwitchToolsClass &row);

// A palette icon of the package ("LINES", "BUS", ... "KRUSWITCH"): 32 x 32 and 16 x 16.
QIcon SwitchToolsIcon(const QString &name);

// ---------------------------------------------------------------------------------------------
// Drawing helpers shared by the elements.

namespace switchtools {

namespace gdi = platform::gdi;

// Nearest integer, halves to the even neighbour.
int Round(double v);
// Integer division truncating toward zero.
constexpr int Div(int a, int b) {
    return b == 0 ? 0 : a / b;
}
// Toward zero to an integer.
int Trunc(double v);

// What an element reads from a mimic file is limited on restore (AfterRestoreProperties): voltage
// class indexes to 25, scales to 0.1 .. 100 (a value that is not a number becomes 0.1), pen and
// line widths to 1 .. 25, the end shapes of a line to 0 .. 1000 pixels.
constexpr int kMaxClassIndex = 25;
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 100;
constexpr int kMaxPenWidth = 25;
constexpr int kMaxShapeLength = 1000;
double LimitScale(double scale);

// A line from (x1, y1) to (x2, y2) with the canvas's pen, the end point itself not drawn.
void Line(gdi::Canvas &canvas, int x1, int y1, int x2, int y2);
// The host's short error mark of a status (IJVPasspErrors2.GetShortErrorString); empty without a
// host or when the call fails.
QString ShortErrorString(uint8_t code);
// Writes the short error mark of the status in red (characters 7 pixels high, variable pitch, clear brush)
// centred on the rectangle: x = width div 2 - text width div 2, y = height div 2 - text height div 2.
void DrawErrorMark(gdi::Canvas &canvas, int width, int height, uint8_t code);
// The raised frame of an element under the mouse: white along the top and left edges (to width
// and height, or one pixel less with shortWhite), grey (0x00808080) along the right and bottom
// ones. The canvas's pen is left as it was.
void HoverFrame(gdi::Canvas &canvas, int width, int height, bool shortWhite = false);
// The 24 x 24 button face of a direction glyph (filled in the face colour) and the solid 1-pixel
// pen of the glyph in the pen colour the caller set.
void BeginGlyph(gdi::Canvas &canvas);
// A property window's transparency as the host's (IJVTransparency).
void ApplyHostTransparency(QWidget *form);
// A TColor as a QColor; black when it does not convert.
QColor ToQColor(TColor c);

} // namespace switchtools
