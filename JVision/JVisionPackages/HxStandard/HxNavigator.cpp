/*
 * Shows three buttons and a caption, and asks the host's mimic dialog service where each button
 * leads. Refresh is the centre: mode changes, property changes and showing the mimic all run it,
 * and it updates the caption, the buttons' state and their layout. A click goes to Go, which works
 * out the target afresh and hands it to the host. Indices 0, 1 and 2 mean previous, home and next
 * throughout.
 */
#include "HxNavigator.h"

#include "HxHost.h"

#include <QPainter>
#include <QToolButton>

namespace {
// Same order as the texts in the constructor, the flags in Refresh and the index given to Target.
const char *const kButtonNames[3] = {"PrevBtn", "HomeBtn", "NextBtn"};
} // namespace

THxNavigator::THxNavigator(QWidget *owner) : THxControl(owner) {
    const QString texts[3] = {QStringLiteral("<"), QStringLiteral("Главная"), QStringLiteral(">")};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QToolButton(this);
        buttons_[i]->setObjectName(QString::fromLatin1(kButtonNames[i]));
        buttons_[i]->setText(texts[i]);
        // Clicking a button does not take the keyboard focus away from another widget.
        buttons_[i]->setFocusPolicy(Qt::NoFocus);
        connect(buttons_[i], &QToolButton::clicked, this, [this, i] { Go(i); });
    }
    resize(160, 25);
    connect(this, &THxNavigator::PropertyChanged, this, &THxNavigator::PropertiesChanged);
    // Gives the buttons their first state and layout. Inside a constructor the call reaches this
    // class's version, not one of a derived class.
    PropertiesChanged();
}

std::vector<std::pair<const char *, QString>> THxNavigator::PropertyTable() const {
    return {{"HomeMnemo", QStringLiteral("Основная мнемосхема")},
            {"Buttons", QStringLiteral("Кнопки")},
            {"ShowCaption", QStringLiteral("Название мнемосхемы")},
            {"Flat", QStringLiteral("Плоская")},
            {"Color", QStringLiteral("Цвет фона")},
            {"Font", QStringLiteral("Шрифт")}};
}

void THxNavigator::PropertiesChanged() {
    Refresh();
}

// The mimic a button leads to: the previous or next one of the tree beside the mimic the
// navigator stands on, or the home mimic; the null GUID for none.
TGUID THxNavigator::Target(int which) {
    IJVMnemoDialog *mnemos = HxHost().MnemoDialog;
    if (!mnemos)
        return {};
    try {
        TGUID id;
        if (which == 1) {
            // A text that is no GUID gives the null GUID here, and the check below then answers
            // none.
            id = hx::MnemoId(HomeMnemo);
        } else {
            TGUID own;
            mnemos->ParentMnemoID(this, own);
            if (own.isNull())
                return {};
            if (which == 0)
                mnemos->GetPrevMnemo(own, id);
            else
                mnemos->GetNextMnemo(own, id);
        }
        // A stored home mimic may no longer exist in the project, so the host is asked before the
        // id is offered.
        return !id.isNull() && mnemos->MnemoExists(id) ? id : TGUID{};
    } catch (...) {
        return {};
    }
}

void THxNavigator::Refresh() {
    const bool adjust = hx::AdjustMode();
    // Cleared first, so the old name does not remain when the host has no answer or throws.
    caption_.clear();
    if (IJVMnemoDialog *mnemos = HxHost().MnemoDialog) {
        try {
            TGUID own;
            mnemos->ParentMnemoID(this, own);
            if (!own.isNull())
                mnemos->GetMnemoName(own, caption_);
        } catch (...) {
        }
    }
    const THxNavButton flags[3] = {nbPrev, nbHome, nbNext};
    for (int i = 0; i < 3; ++i) {
        QToolButton *b = buttons_[i];
        b->setVisible(Buttons.testFlag(flags[i]));
        b->setAutoRaise(Flat);
        b->setFont(ScaledFont(Font));
        // In set-up mode clicks pass through the buttons to the navigator itself, so it can be
        // handled as one object.
        b->setAttribute(Qt::WA_TransparentForMouseEvents, adjust);
        // Set-up mode shows the buttons enabled whatever their target; in work mode a button
        // without a target is greyed.
        b->setEnabled(adjust || !Target(i).isNull());
    }
    setAccessibleName(caption_);
    Arrange();
    update();
}

void THxNavigator::Arrange() {
    // One pixel is left free around the buttons in set-up mode for the frame.
    const int margin = hx::AdjustMode() ? 1 : 0;
    const int h = std::max(1, height() - 2 * margin);
    int x = margin;
    const QFontMetrics fm(ScaledFont(Font));
    for (QToolButton *b : buttons_) {
        // isHidden reports an explicit hide, whereas isVisible would also be false while the mimic
        // is not shown yet, and the layout would then skip every button.
        if (b->isHidden())
            continue;
        // At least square: with height 25 and scale 1, a "<" measuring 7 pixels needs 17 and still
        // gets 25, so the next button starts at 27.
        const int w = std::max(h, fm.horizontalAdvance(b->text()) + Scaled(10));
        b->setGeometry(x, margin, w, h);
        x += w + Scaled(2);
    }
}

void THxNavigator::resizeEvent(QResizeEvent *) {
    Arrange();
}

void THxNavigator::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(Color));
    if (ShowCaption) {
        int left = Scaled(4);
        // The caption starts behind the rightmost shown button, or at the left edge when there is
        // none.
        for (QToolButton *b : buttons_)
            if (!b->isHidden())
                left = std::max(left, b->geometry().right() + Scaled(5));
        p.setFont(ScaledFont(Font));
        p.setPen(ToQColor(Font.Color));
        p.drawText(QRect(left, 0, width() - left - Scaled(2), height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
    }
    DrawSetUpFrame(p);
}

void THxNavigator::Go(int which) {
    if (hx::AdjustMode())
        return;
    // Worked out again at the click, since the tree may have changed after the last Refresh.
    // Without a target the refresh brings the buttons up to date.
    const TGUID id = Target(which);
    IJVMnemoDialog *mnemos = HxHost().MnemoDialog;
    if (id.isNull() || !mnemos) {
        Refresh();
        return;
    }
    // Keep this the last step and touch no members after it, as the navigator may be gone by then.
    try {
        mnemos->GoToMnemo(id); // may close the mimic the navigator stands on
    } catch (...) {
    }
}

void THxNavigator::SetAdjustMode() {
    Refresh();
}
void THxNavigator::SetWorkMode() {
    Refresh();
}

void THxNavigator::MnemoShow(bool shown) {
    // Names and neighbours may have changed while the mimic was hidden.
    if (shown)
        Refresh();
}

bool THxNavigator::ShowEditWindow(bool, int32_t, int32_t) {
    // The choice is written straight into the field, which emits no PropertyChanged, so the
    // refresh is made here.
    if (!hx::ChooseMnemo(HomeMnemo))
        return false;
    Refresh();
    return true;
}
