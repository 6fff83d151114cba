/*
 * Gives each test a controlled host around a package that is loaded once and shared. A fixture
 * scripts the fake host, registers the package with it and owns the window that objects are
 * created in. Records stand behind the passport callbacks: a test edits a record by head, then has
 * it delivered to the object under test. Writes the package sends back through the host land in a
 * list the test can read, while log capture and image helpers cover the output that has no
 * interface to query.
 */
#include "HxTestSupport.h"

#include "Platform/Log.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>

namespace hxtest {

// Indexed by the zone number in the GetAlarmColor answer; zone 5 and above get colour 0 there.
const TColor kZoneColors[5] = {0x008000, 0x00FFFF, 0xFF00FF, 0x0080FF, 0x0000FF};

std::string PackageFile() {
    return HXSTANDARD_FILE;
}

testing_support::PackageUnderTest &Package() {
    static testing_support::PackageUnderTest p(PackageFile());
    return p;
}

TPasspHead Head(const char *text) {
    TPasspHeadObject o;
    o.SetPasspHeadStr(QString::fromLatin1(text));
    return o.PasspHead;
}

// The time is a constant, so two records built from the same arguments carry the same contents
// whenever the test runs.
TPassp Record(const TPasspHead &head, uint8_t kind, uint8_t state, float value) {
    TPassp p{};
    p.Head = head;
    p.ValueType = kind;
    p.State = state;
    p.Value.AsFloat = value;
    p.Time = 133000000000000000LL;
    return p;
}

TPassp DiscreteRecord(const TPasspHead &head, uint8_t state, uint8_t byte) {
    TPassp p = Record(head, vtDiscrete, state, 0);
    p.Value.AsInt = 0;
    p.Value.AsByte = byte;
    return p;
}

// An object without the interface makes the test fail but not stop, so the lines after the call
// still run.
void SetPassp(QObject *object, const TPasspHead &head, uint8_t kind) {
    if (auto *change = JVMOI::Supports<IMOChangePassp>(object))
        change->SetPassp(&head, kind);
    else
        ADD_FAILURE() << "no IMOChangePassp";
}

TPasspInfo Info(const char *cipher, const char *units, float down, float up) {
    TPasspInfo i;
    i.Cipher = QString::fromUtf8(cipher);
    i.Units = QString::fromUtf8(units);
    i.DownMeasuringBorder = down;
    i.UpMeasuringBorder = up;
    i.DownWarningBorder = i.UpWarningBorder = i.DownAlarmBorder = i.UpAlarmBorder = 0;
    return i;
}

namespace {
bool sameHead(const TPasspHead &a, const TPasspHead &b) {
    return a.StationID == b.StationID && a.PasspType == b.PasspType && a.GroupID == b.GroupID && a.PasspID == b.PasspID;
}
// Uses the same four fields as sameHead, and the two must stay in step. The slashes keep
// neighbouring numbers apart: 1, 23 and 12, 3 would otherwise give the same key.
std::string headKey(const TPasspHead &h) {
    return QString::asprintf("%d/%d/%d/%d", h.StationID, h.PasspType, h.GroupID, h.PasspID).toStdString();
}
} // namespace

// Finds the record or adds one with kind 0, state 254 and value 0; 254 is the code setMarks
// answers with the firstPoll mark. The returned reference stays valid when more heads are added,
// because std::list does not move its elements.
TPassp &Records::operator[](const TPasspHead &head) {
    for (Entry &e : entries_)
        if (sameHead(e.head, head))
            return e.state;
    entries_.push_back({head, Record(head, 0, 254, 0)});
    return entries_.back().state;
}

// The handle is the address of the list entry, so it stays good while this object lives, and a
// repeated head gets the same handle. The counter still rises on a repeat: adding one head twice
// gives Added() == 2 with a single entry. The callback captures this and must not outlive the
// object.
TCBAddPasspToGroup Records::AddProc() {
    return [this](const TPasspHead &head, TPasGroup) -> TPasspHandle {
        ++added_;
        (*this)[head];
        for (Entry &e : entries_)
            if (sameHead(e.head, head))
                return reinterpret_cast<TPasspHandle>(&e);
        return nullptr;
    };
}

// Handles are compared as addresses and never dereferenced. An unknown one returns false and
// leaves the caller's state as it was.
TCBGetPasspState Records::GetState() {
    return [this](TPasspHandle handle, TPassp &state) {
        for (Entry &e : entries_)
            if (reinterpret_cast<TPasspHandle>(&e) == handle) {
                state = e.state;
                return true;
            }
        return false;
    };
}

// The object has to collect its handles first, since delivery looks records up by handle. An
// object without IMOPassp is passed over silently, unlike in SetPassp.
void Records::Bind(QObject *object) {
    if (auto *p = JVMOI::Supports<IMOPassp>(object))
        p->AddAllPasspsToGroups(AddProc());
    Deliver(object);
}

// Call this again after changing a record through operator[] to show an already bound object the
// new state.
void Records::Deliver(QObject *object) {
    if (auto *p = JVMOI::Supports<IMOPassp>(object))
        p->PasspsChanged(pgNormal, GetState(), [](TPasspHandle) { return QString(); });
}

HxFixture::HxFixture()
    : host_(std::make_unique<testing_support::FakeHost>()), mimic_(std::make_unique<QWidget>()),
      writes_(std::make_shared<std::vector<std::pair<TPassp, uint8_t>>>()) {
    EXPECT_TRUE(Package().loaded()) << Package().error();
    setAdjustMode(false);
    setMarks(HostScript{});
    host_->handle<void(const TPassp *, QString &)>("GetPasspErrorString", [](const TPassp *p, QString &t) {
        t = p ? QStringLiteral("Длинный текст состояния ") + QString::number(p->State) : QStringLiteral("нет записи");
    });
    host_->handle<TColor(uint8_t)>("GetAlarmColor",
                                   [](uint8_t zone) { return zone < 5 ? kZoneColors[zone] : TColor(0); });
    // A head not given to knowPassport returns false yet still fills the info with placeholder
    // texts and upper borders of 100. The handler reads known_ at call time, so passports may be
    // added after construction.
    host_->handle<bool(const TPasspHead *, TPasspInfo *)>(
        "GetPasspInfo", [this](const TPasspHead *head, TPasspInfo *info) {
            if (!head || !info)
                return false;
            auto it = known_.find(headKey(*head));
            if (it == known_.end()) {
                *info = TPasspInfo{};
                info->Cipher = QStringLiteral("Шифр параметра неизвестен");
                info->Units = QStringLiteral("Единицы измерения неизвестны");
                info->UpMeasuringBorder = info->UpWarningBorder = info->UpAlarmBorder = 100;
                return false;
            }
            *info = it->second;
            return true;
        });
    answerWrites(true, QStringLiteral("OK"));
    // Comes after the handlers are set, so the host is already scripted when the package first
    // receives it.
    EXPECT_TRUE(Package().registerWithHost(host_.get()));
    mimic_->resize(640, 480);
    mimic_->show();
}

HxFixture::~HxFixture() {
    // The window goes first and takes its child objects with it while the host they may call still
    // exists.
    mimic_.reset();
    // The package keeps its host references until the next registration: give it a host that
    // lives on.
    static testing_support::FakeHost idle;
    Package().registerWithHost(&idle);
}

void HxFixture::setAdjustMode(bool adjust) {
    host_->answer("IsAdjustMode", adjust);
}

// The script is captured by value, so a temporary will do. With the defaults, codes 0 to 4 give an
// empty text, 43 gives "-", 77 gives "?", 254 gives "#", and 5 falls through to "ОШ".
void HxFixture::setMarks(const HostScript &s) {
    host_->handle<void(uint8_t, QString &)>("GetShortErrorString", [s](uint8_t code, QString &text) {
        text = code <= 4     ? QString()
               : code == 43  ? s.badVal
               : code == 77  ? s.noConn
               : code == 254 ? s.firstPoll
                             : s.others;
    });
}

void HxFixture::knowPassport(const TPasspHead &head, const TPasspInfo &info) {
    known_[headKey(head)] = info;
}

// The record is copied into the list before the answer is given, so refused writes are listed too.
// Calling this again changes the answer but keeps the writes collected so far.
void HxFixture::answerWrites(bool ok, const QString &text) {
    auto writes = writes_;
    host_->handle<bool(TPassp *, QString &, uint8_t)>("WritePas",
                                                      [writes, ok, text](TPassp *p, QString &error, uint8_t mode) {
                                                          writes->push_back({*p, mode});
                                                          error = text;
                                                          return ok;
                                                      });
}

TControl *HxFixture::create(const char *className, QRect geometry) {
    TControl *c = Package().create(QString::fromLatin1(className), mimic_.get());
    EXPECT_NE(c, nullptr) << className;
    // The default QRect is invalid, so leaving the argument out keeps the object's own size.
    if (c && geometry.isValid())
        c->setGeometry(geometry);
    // A Qt child created after its parent was shown stays hidden until it is shown itself.
    if (c)
        c->show();
    return c;
}

LogCapture::LogCapture() {
    id_ = platform::log::addSink([this](platform::log::Level, const std::string &line) {
        std::lock_guard<std::mutex> g(m_);
        lines_.push_back(line);
    });
}

// The sink holds a pointer to this object, so it has to be removed before the lines and mutex go
// away.
LogCapture::~LogCapture() {
    platform::log::removeSink(id_);
}

// Searches line by line, so a text split over two log lines is not found.
bool LogCapture::contains(const std::string &text) const {
    std::lock_guard<std::mutex> g(m_);
    for (const auto &l : lines_)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> g(m_);
    return lines_;
}

// DrawChildren without DrawWindowBackground leaves pixels nobody painted transparent, which lets
// CountColor tell them from black ones.
QImage Render(QWidget *widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The tolerance applies to each channel separately: with 10, (245, 10, 10) counts as (255, 0, 0),
// but (244, 0, 0) does not. Fully transparent pixels are never counted.
int CountColor(const QImage &image, const QColor &color, int tolerance) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance &&
                std::abs(c.blue() - color.blue()) <= tolerance && c.alpha() > 0)
                ++n;
        }
    return n;
}

// Leaves 8 pixels around and between the widgets: widths 100 and 50 give a strip 174 wide, with
// the widgets at x = 8 and 116. Returns the path of the PNG, or an empty string when saving fails.
std::string ScreenshotRow(const std::vector<QWidget *> &widgets, const std::string &name) {
    int w = 8, h = 0;
    for (QWidget *x : widgets) {
        w += x->width() + 8;
        h = std::max(h, x->height());
    }
    QWidget strip;
    strip.resize(w, h + 16);
    strip.setAutoFillBackground(true);
    QPalette pal = strip.palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    strip.setPalette(pal);
    QImage image(strip.size(), QImage::Format_ARGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    int x = 8;
    for (QWidget *widget : widgets) {
        widget->render(&p, QPoint(x, 8), QRegion(), QWidget::DrawChildren);
        x += widget->width() + 8;
    }
    // The painter must let go of the image before it is saved.
    p.end();
    const QString dir = QString(VERAN_BIN_DIR) + "/../screenshots";
    QDir().mkpath(dir);
    const QString path = dir + "/" + QString::fromStdString(name) + ".png";
    return image.save(path) ? path.toStdString() : std::string();
}

} // namespace hxtest
