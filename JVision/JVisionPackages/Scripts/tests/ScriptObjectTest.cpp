// The script object: registration, ControlXML, work mode and its events, the run-time limit.
#include "ScriptsFixture.h"

#include "Platform/Script/Interpreter.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include <sstream>

namespace {

// What one registration call passed on, copied into plain fields so that it can be checked after
// the call.
struct Registered {
    TGUID id;
    QString cls, name, comments, page;
    bool icon = false;
};
// The registration callback is a plain function without a context argument, so its results go into
// a global. A test has to clear it before each run it wants to count.
std::vector<Registered> g_registered;

// Stands in for the host's class registration and accepts what it is given. The icon counts just
// when the pointer is set and the icon has content; the pointer is tested first, so null is
// allowed.
bool collect(TGUID id, const QMetaObject *cls, const QString &name, const QString &comments, const QIcon *icon,
             const QString &page) {
    g_registered.push_back({id, QString::fromLatin1(cls->className()), name, comments, page, icon && !icon->isNull()});
    return true;
}

// A host that lacks one interface.
class PartialHost : public TJVControl {
  public:
    // Keeps a reference to the inner host, which must therefore outlive this object.
    PartialHost(TJVControl &inner, TGUID refused) : inner_(inner), refused_(refused) {}
    // Refuses the one chosen interface and passes other requests on, so a failed registration can
    // be traced to that interface alone.
    int32_t QueryInterface(const TGUID &iid, void **obj) override {
        // The out pointer is cleared as well, so a caller that looks at it instead of the result
        // code also finds nothing.
        if (iid == refused_) {
            *obj = nullptr;
            return JVMOI::E_NOINTERFACE;
        }
        return inner_.QueryInterface(iid, obj);
    }

  private:
    TJVControl &inner_;
    TGUID refused_;
};

// Prints with a fixed indent, so two documents can be compared as text: a difference in order,
// names or values shows up.
std::string xmlOf(pugi::xml_node n) {
    std::ostringstream out;
    n.print(out, "  ");
    return out.str();
}

// Parses the text and reads the configuration from it. The configuration comes back even when the
// reading stopped early, filled up to that point, and the flag tells the two cases apart. The
// document is local, so nothing in the result may refer to it.
TScriptConfig readFixture(const char *xml, bool *complete = nullptr) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml));
    TScriptConfig cfg;
    bool ok = ReadScriptConfig(doc.child("ControlXML"), cfg);
    if (complete)
        *complete = ok;
    return cfg;
}

const char *kFixture = R"(<ControlXML><TovScript><General>
  <Caption>Пуск насоса</Caption><Hint>Запуск</Hint><Style>0</Style><Period>0</Period>
  <Font><Name>Arial</Name><Size>10</Size><Color>-2147483640</Color><Style>3</Style></Font>
  <ScriptVars>
    <Variable><StationID>1</StationID><PassportType>2</PassportType><ValueType>1</ValueType>
      <PassportID>70000</PassportID><GroupID>3</GroupID><IsPassport>True</IsPassport></Variable>
  </ScriptVars>
</General></TovScript></ControlXML>)";

} // namespace

TEST_F(ScriptsTest, RegistrationAsksForTheFifteenInterfacesInOrder) {
    g_registered.clear();
    ASSERT_TRUE(RegisterAllScriptsClasses(collect, &host));
    ASSERT_EQ(g_registered.size(), 1u);
    EXPECT_EQ(g_registered[0].id, TGUID::parse("{09472B43-222C-4F33-A7FF-48914BC194EF}"));
    EXPECT_EQ(g_registered[0].cls, "TTovScript");
    EXPECT_EQ(g_registered[0].name, "Скрипт");
    EXPECT_EQ(g_registered[0].comments, "Скрипт");
    EXPECT_EQ(g_registered[0].page, "Скрипты");
    EXPECT_TRUE(g_registered[0].icon);

    // each interface missing in turn: false, nothing registered
    const TGUID required[] = {IJVMnemoDialog::IID,     IJVColorDialog::IID,     IJVFontDialog::IID,
                              IJVParamPicker::IID,     IJVProjectInfo::IID,     IJVWritePassp::IID,
                              IJVOpenDialog::IID,      IJVEvents::IID,          IJVZuzudaz::IID,
                              IJVMnemoLoadErrors::IID, IJVTransparency::IID,    IJVMnemoObjectInformation::IID,
                              IJVTPR_access::IID,      IJVPasspErrors::IID,     IJVExtensionsSettings::IID};
    // A new wrapper for each interface refuses just that one. The empty list afterwards shows that
    // the interfaces are checked before the class is registered, so a failure leaves no half-done
    // registration.
    for (const TGUID &g : required) {
        g_registered.clear();
        PartialHost partial(host, g);
        EXPECT_FALSE(RegisterAllScriptsClasses(collect, &partial)) << g.toString().toStdString();
        EXPECT_TRUE(g_registered.empty());
    }
    // a registration run without a host registers the class with the built-in themes
    g_registered.clear();
    EXPECT_TRUE(RegisterAllScriptsClasses(collect, nullptr));
    EXPECT_EQ(g_registered.size(), 1u);
}

TEST_F(ScriptsTest, ControlXmlFixturesReadWithTheirDefaults) {
    bool complete = true;
    // "Style" missing ends the reading after the caption
    TScriptConfig a = readFixture("<ControlXML><TovScript><General><Caption>А</Caption></General></TovScript></ControlXML>",
                                  &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(a.Caption, "А");
    // a passport number out of range is unreadable: required, the reading ends there
    TScriptConfig b = readFixture(kFixture, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(b.Caption, "Пуск насоса");
    // The fields ahead of the unreadable number are kept, with their corrections: Period 0 has
    // already become 1.
    EXPECT_EQ(b.Period, 1); // 0 is stored as 1
    EXPECT_EQ(b.Font.Name, "Arial");
    EXPECT_EQ(b.Font.Size, 10);
    EXPECT_EQ(b.Font.Style.toInt(), 3);
    EXPECT_EQ(b.Font.Charset, TFont().Charset); // Charset missing: the rest stays
    // The variable whose PassportID could not be read is still in the list, although the reading
    // ended inside it.
    ASSERT_EQ(b.Vars.size(), 1u);

    // A fixture that leaves out as much as the reader allows and mixes spellings: a decimal comma,
    // TRUE beside false, and no Caption, Hint, Period or Font. Unlike the two before it, it is
    // read to the end.
    TScriptConfig c = readFixture(R"(<ControlXML><TovScript><General>
      <Style>2</Style>
      <ScriptVars>
        <Variable><StationID>0</StationID><PassportType>0</PassportType><ValueType>1</ValueType><PassportID>5</PassportID>
          <GroupID>0</GroupID><VarType>1</VarType><VarName>Температура</VarName><Comment>Котёл</Comment>
          <IsPassport>false</IsPassport><TestValue><Analog>1,5</Analog><Discret>TRUE</Discret>
          <Pointer>5000000000</Pointer></TestValue></Variable>
        <Variable><StationID>0</StationID><PassportType>0</PassportType><ValueType>2</ValueType><PassportID>6</PassportID>
          <GroupID>0</GroupID><VarType>2</VarType><IsPassport>False</IsPassport></Variable>
      </ScriptVars>
      <ScriptEvents>
        <Event ID="OnClick"><Enabled>True</Enabled><ScriptName>Нажатие</ScriptName><ScriptIndex>7</ScriptIndex></Event>
        <Event ID="x"><Enabled>maybe</Enabled><ScriptName>B</ScriptName><ScriptIndex>0</ScriptIndex></Event>
        <Event><Enabled>True</Enabled><ScriptIndex>0</ScriptIndex></Event>
      </ScriptEvents>
      <Scripts>
        <Script><ScriptText><Line>begin</Line><Line><b/></Line><Line>end.</Line></ScriptText></Script>
        <Script><ScriptName>Нажатие</ScriptName><ScriptLanguage>BasicScript</ScriptLanguage><ScriptText/></Script>
      </Scripts>
    </General></TovScript></ControlXML>)",
                                  &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(c.Caption, "Скрипт");
    EXPECT_EQ(c.Hint, "");
    EXPECT_EQ(c.ButtonStyle, sbsNotVisible);
    EXPECT_EQ(c.Period, 1);
    ASSERT_EQ(c.Vars.size(), 2u);
    EXPECT_EQ(c.Vars[0].VarName, "Температура");
    EXPECT_FLOAT_EQ(c.Vars[0].TestValue.Analog, 1.5f);
    EXPECT_TRUE(c.Vars[0].TestValue.Discret);
    // 5000000000 is above 4294967295, so it is kept whole only in a field wider than 32 bits.
    EXPECT_EQ(c.Vars[0].TestValue.Pointer, 5000000000ull);
    EXPECT_EQ(c.Vars[1].TestValue.Analog, 0.0f); // no TestValue: zeros
    EXPECT_EQ(c.Vars[1].VarName, "");
    // Events are matched by position and not by ID: the second element has the ID "x" and still
    // fills slot 1, and the third has no ID and fills slot 2.
    EXPECT_TRUE(c.Events[0].Enabled);
    EXPECT_EQ(c.Events[0].ScriptName, "Нажатие");
    // One bad field spoils the whole element: Enabled is "maybe", so the name "B" next to it is
    // dropped too.
    EXPECT_FALSE(c.Events[1].Enabled); // an unreadable Event: disabled, empty, -1
    EXPECT_EQ(c.Events[1].ScriptName, "");
    EXPECT_EQ(c.Events[1].ScriptIndex, -1);
    EXPECT_TRUE(c.Events[2].Enabled);
    // Slots without an element in the document keep their defaults.
    for (int i = 3; i < kScriptEventCount; ++i) {
        EXPECT_FALSE(c.Events[static_cast<size_t>(i)].Enabled);
        EXPECT_EQ(c.Events[static_cast<size_t>(i)].ScriptIndex, -1);
    }
    ASSERT_EQ(c.Scripts.size(), 2u);
    // The first script has neither a name nor a language and gets the defaults for both.
    EXPECT_EQ(c.Scripts[0].ScriptName, "OnClick");
    EXPECT_EQ(c.Scripts[0].Language, "PascalScript");
    // The middle line holds an element instead of text. It is kept as an empty line, so the lines
    // after it keep their numbers.
    EXPECT_EQ(c.Scripts[0].Lines, (QStringList{"begin", "", "end."}));
    EXPECT_EQ(c.Scripts[1].Language, "BasicScript");

    // write, read, write: the same document, no compiled code
    TTovScript *o = make(c);
    // Going through work mode compiles the scripts before the save. The document must come out
    // without that code, which the loop over the fresh object confirms.
    o->SetWorkMode();
    o->SetAdjustMode();
    pugi::xml_document first, second;
    o->GetXMLControlData(first.append_child("ControlXML"));
    auto *fresh = new TTovScript(mimic);
    fresh->SetXMLControlData(first.child("ControlXML"));
    for (const TSingleScript &s : fresh->State().Scripts)
        EXPECT_FALSE(s.Code);
    fresh->GetXMLControlData(second.append_child("ControlXML"));
    EXPECT_EQ(xmlOf(first), xmlOf(second));
    std::string text = xmlOf(first);
    EXPECT_NE(text.find("<Analog>1.5</Analog>"), std::string::npos);
    EXPECT_NE(text.find("<Pointer>5000000000</Pointer>"), std::string::npos);
    // The fixture has no Font, yet the colour is written, as a signed number.
    EXPECT_NE(text.find("<Color>-2147483640</Color>"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') > 0, true);
    size_t events = 0;
    // The space in the search text keeps "<ScriptEvents>" and other longer names out of the count.
    for (size_t p = text.find("<Event "); p != std::string::npos; p = text.find("<Event ", p + 1))
        ++events;
    // Three elements were read and eight are written: the saved document has one for each event
    // slot, used or not.
    EXPECT_EQ(events, 8u);
}

TEST_F(ScriptsTest, WorkModeBindsOnlyCompiledScriptsByName) {
    TScriptConfig cfg;
    cfg.Vars.push_back(makeVar("out", svtString));
    addScript(cfg, "Good", "begin\n  With JVScript do begin\n    WriteString('out', 'clicked');\n  end;\nend.");
    // The error is on the second line of the script, which is the line number the log entry is
    // checked for.
    addScript(cfg, "Broken", "begin\n  x := ;\nend.");
    bindEvent(cfg, seOnClick, "Good");
    bindEvent(cfg, seOnMouseDown, "Broken");
    // No script has this name. The event ends with the same index, -1, as the one whose script
    // does not compile.
    bindEvent(cfg, seOnMouseUp, "Missing");
    cfg.Events[seOnClick].ScriptIndex = 5; // stale: recomputed from the name
    TTovScript *o = make(cfg);
    // Zero is raised to 1, the same correction as when the period is read from XML.
    o->SetTimerPeriod(0);
    EXPECT_EQ(o->State().Period, 1);
    o->SetWorkMode();
    // "Good" is the first script, so the stale 5 becomes 0.
    EXPECT_EQ(o->State().Events[seOnClick].ScriptIndex, 0);
    EXPECT_EQ(o->State().Events[seOnMouseDown].ScriptIndex, -1);
    EXPECT_EQ(o->State().Events[seOnMouseUp].ScriptIndex, -1);
    // the compile error goes to the log once, never to the operator
    QStringList lines = logWith("Broken");
    ASSERT_EQ(lines.size(), 1);
    // The entry has to name the object, the event and the line, so that the faulty script can be
    // found from the log alone.
    EXPECT_TRUE(lines[0].contains("Кнопка1")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("OnMouseDown"));
    EXPECT_TRUE(lines[0].contains("строка 2"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::mouseClick(o, Qt::LeftButton);
    // The click script does not have to be finished when mouseClick returns, hence the wait.
    ASSERT_TRUE(waitFor([&] { return stringVar(o, "out") == "clicked"; }));
    // back to set-up mode: clicks do nothing
    o->SetAdjustMode();
    // Emptied by hand, so a run that should not happen would show as "clicked" again.
    o->State().Vars[0].Value.String.clear();
    QTest::mouseClick(o, Qt::LeftButton);
    // Lets the event loop run for a moment. Without it a queued script would not have had its
    // chance and the check would prove nothing.
    spin(50);
    EXPECT_EQ(stringVar(o, "out"), "");
}

TEST_F(ScriptsTest, HiddenButtonStillRunsItsTimerStartShowAndHideScripts) {
    TScriptConfig cfg;
    cfg.ButtonStyle = sbsNotVisible;
    cfg.Vars.push_back(makeVar("log", svtString));
    cfg.Vars.push_back(makeVar("T", svtAnalog, true, 7));
    // Each script appends its own letter to "log", so the text shows which events ran and in what
    // order.
    auto appendScript = [&](const char *name, const char *mark) {
        addScript(cfg, name,
                  QString("var s: string;\nbegin\n  With JVScript do begin\n    ReadString('log', s);\n    "
                          "WriteString('log', s + '%1');\n  end;\nend.")
                      .arg(mark));
    };
    appendScript("Tick", "t");
    appendScript("Start", "s");
    appendScript("Show", "v");
    appendScript("Hide", "h");
    bindEvent(cfg, seOnTimer, "Tick");
    bindEvent(cfg, seOnStart, "Start");
    bindEvent(cfg, seOnMnemoShow, "Show");
    bindEvent(cfg, seOnMnemoHide, "Hide");
    TTovScript *o = make(cfg);
    EXPECT_FALSE(o->isVisible());
    int added = 0;
    o->AddAllPasspsToGroups([&](const TPasspHead &, TPasGroup g) {
        EXPECT_EQ(g, pgNormal);
        ++added;
        // A null handle is enough here, because the state callback below ignores the handle it is
        // given.
        return TPasspHandle(nullptr);
    });
    // Two variables, one of them bound: "log" has no passport and is not offered to the host.
    EXPECT_EQ(added, 1);
    o->SetWorkMode();
    auto state = [](TPasspHandle, TPassp &s) {
        s.ValueType = 1;
        s.Value.AsFloat = 21.5f;
        return true;
    };
    // The first state update after entering work mode is what starts OnStart. The two that follow,
    // one of them for another group, must not start it again.
    o->PasspsChanged(pgNormal, state, {});
    o->PasspsChanged(pgNormal, state, {});
    o->PasspsChanged(pgFast, state, {});
    EXPECT_EQ(stringVar(o, "log"), "s"); // OnStart once per entry into work mode
    EXPECT_FLOAT_EQ(o->State().Vars[1].Value.Analog, 21.5f);
    o->MnemoShow(true);
    o->MnemoShow(false);
    // "s" from the start, "v" from showing and "h" from hiding, in the order of the calls. The
    // timer's "t" comes later, once the event loop runs.
    EXPECT_EQ(stringVar(o, "log"), "svh");
    ASSERT_TRUE(o->HasTimer());
    ASSERT_TRUE(waitFor([&] { return stringVar(o, "log") == "svht"; }, 2500));
    // a new entry into work mode runs OnStart again
    o->SetAdjustMode();
    // Leaving work mode takes the timer away, so no tick can reach an object that is being edited.
    EXPECT_FALSE(o->HasTimer());
    o->SetWorkMode();
    o->PasspsChanged(pgNormal, state, {});
    // Just the beginning is compared, since what a timer tick might add after it does not matter
    // here.
    EXPECT_TRUE(stringVar(o, "log").startsWith("s")); // the variables start from their test values
    EXPECT_FALSE(o->isVisible());
    // a state the host cannot give: status 254, the value kept
    o->PasspsChanged(pgNormal, [](TPasspHandle, TPassp &) { return false; }, {});
    EXPECT_EQ(o->State().Vars[1].Passp.State, 254);
}

TEST_F(ScriptsTest, OnStartNeverRunsWithoutABoundVariable) {
    TScriptConfig cfg;
    cfg.Vars.push_back(makeVar("log", svtString));
    // Runs off the first state update, like the start script in the test above; without a bound
    // variable there is no such update.
    addScript(cfg, "Start", "begin JVScript.WriteString('log', 'started'); end.");
    bindEvent(cfg, seOnStart, "Start");
    TTovScript *o = make(cfg);
    o->SetWorkMode();
    int added = 0;
    o->AddAllPasspsToGroups([&](const TPasspHead &, TPasGroup) {
        ++added;
        // The callback only counts. The zero below is the whole reason why the script stays
        // silent.
        return TPasspHandle(nullptr);
    });
    EXPECT_EQ(added, 0); // so the host never calls PasspsChanged for it
    EXPECT_FALSE(o->VarsHasPassports());
    EXPECT_EQ(stringVar(o, "log"), "");
}

TEST_F(ScriptsTest, ATimerEventWhileTheClickScriptWaitsInAMessageBoxIsDropped) {
    TScriptConfig cfg;
    cfg.Vars.push_back(makeVar("log", svtString));
    // "log" is read after the box closes, not before. A tick that had run meanwhile would
    // therefore be kept and give "tc".
    addScript(cfg, "Click",
              "var s: string;\nbegin\n  With JVScript do begin\n    MessageBox('Ждём', 'Скрипт', MB_OK);\n"
              "    ReadString('log', s);\n    WriteString('log', s + 'c');\n  end;\nend.");
    addScript(cfg, "Tick", "var s: string;\nbegin\n  JVScript.ReadString('log', s);\n  JVScript.WriteString('log', s + 't');\nend.");
    bindEvent(cfg, seOnClick, "Click");
    bindEvent(cfg, seOnTimer, "Tick");
    TTovScript *o = make(cfg);
    o->SetWorkMode();
    bool boxSeen = false;
    QString boxText;
    // Installed before the click, because the script then stands in the box until something closes
    // it.
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        boxSeen = true;
        boxText = box->text();
        // the timer fires meanwhile: dropped, not delayed
        QTimer::singleShot(1300, box, [box] { box->button(QMessageBox::Ok)->click(); });
    });
    QTest::mouseClick(o, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return stringVar(o, "log").contains('c'); }, 6000));
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(boxText, "Ждём");
    // No "t" in front of the "c": the tick found a script running and was given up.
    EXPECT_EQ(stringVar(o, "log"), "c");
    ASSERT_TRUE(waitFor([&] { return stringVar(o, "log") == "ct"; }, 2500)); // the next tick runs
}

TEST_F(ScriptsTest, TimeLimitEndsAnEndlessScriptButNotOneThatLetsTheEventLoopRun) {
    // Set on the package, not on the object, and one second is enough to keep the test short.
    ScriptsPackage().RunTimeLimitSeconds = 1;
    TScriptConfig cfg;
    cfg.Vars.push_back(makeVar("log", svtString));
    addScript(cfg, "Forever", "begin\n  while true do\n    ;\nend.");
    // Now counts in days and a day has 86400000 ms, so the script waits 1.5 seconds. That is past
    // the limit of one second, and reaching "done" shows that the limit did not apply to it.
    addScript(cfg, "Patient",
              "var stop: TDateTime;\nbegin\n  stop := Now + 1500 / 86400000;\n  while Now < stop do\n"
              "    Application.ProcessMessages;\n  JVScript.WriteString('log', 'done');\nend.");
    bindEvent(cfg, seOnMouseDown, "Forever");
    bindEvent(cfg, seOnMouseUp, "Patient");
    TTovScript *o = make(cfg);
    o->SetWorkMode();
    // the endless loop of the mouse-down ends at the limit with its log line; the object then
    // takes the mouse-up, whose run returns to the event loop and so has no limit
    QTest::mouseClick(o, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !logWith("Превышено время выполнения").isEmpty(); }, 5000));
    QString line = logWith("Превышено время выполнения").first();
    EXPECT_TRUE(line.contains("Кнопка1") && line.contains("OnMouseDown") && line.contains("Forever") &&
                line.contains("строка 2"))
        << line.toStdString();
    ASSERT_TRUE(waitFor([&] { return stringVar(o, "log") == "done"; }, 5000));
    EXPECT_FALSE(o->State().Interpreter->running());
    // Still one entry after the second script has finished, so that one was never reported.
    EXPECT_EQ(logWith("Превышено время выполнения").size(), 1);
}

TEST_F(ScriptsTest, CreatedWindowsGoWithTheWorkMode) {
    TScriptConfig cfg;
    // The form is created with Application as its owner and not with the script object, so the
    // object has to keep track of it to close it later.
    addScript(cfg, "Show", "var f: TForm;\nbegin\n  f := TForm.Create(Application);\n  f.Caption := 'Окно скрипта';\n  f.Show;\nend.");
    bindEvent(cfg, seOnClick, "Show");
    TTovScript *o = make(cfg);
    o->SetWorkMode();
    QTest::mouseClick(o, Qt::LeftButton);
    // The script's form is known here by its title alone, so it is looked up among the visible
    // top-level windows.
    auto findForm = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Окно скрипта")
                return w;
        // The cast gives both returns of the lambda the same type, without which its result type
        // could not be deduced.
        return static_cast<QWidget *>(nullptr);
    };
    ASSERT_TRUE(waitFor([&] { return findForm() != nullptr; }));
    o->SetAdjustMode();
    // Objects given to deleteLater go when the event loop handles their event. Sending those
    // events here makes the deletion happen before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(findForm(), nullptr);
}
