/*
 * A row of tool buttons that move through and edit the dataset of a data source. kNav lists the
 * buttons in the same order as TNavigateBtn, so a button's index is its enum value. The field
 * link's show and state callbacks call updateButtons, which enables each button from the dataset's
 * state. BtnClick runs a button's dataset action, shows any failure and afterwards calls OnClick.
 */
#include "platform/widgets/DBNavigator.h"

#include "platform/core/UiService.h"
#include "platform/widgets/WidgetTexts.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

using namespace platform::db;

namespace platform::widgets {

// --- navigator -------------------------------------------------------------------------------

namespace {
struct NavButton {
    const char *id;
    const char *hint;
    QStyle::StandardPixmap icon;
    const char *text;
};
// Entries marked SP_CustomBase have no standard icon and show their text instead. The id is the
// key for the translated hint.
const NavButton kNav[] = {
    {"NavFirst", "First record", QStyle::SP_MediaSkipBackward, ""},
    {"NavPrior", "Prior record", QStyle::SP_MediaSeekBackward, ""},
    {"NavNext", "Next record", QStyle::SP_MediaSeekForward, ""},
    {"NavLast", "Last record", QStyle::SP_MediaSkipForward, ""},
    {"NavInsert", "Insert record", QStyle::SP_CustomBase, "+"},
    {"NavDelete", "Delete record", QStyle::SP_CustomBase, "\u2212"},
    {"NavEdit", "Edit record", QStyle::SP_CustomBase, "\u270E"},
    {"NavPost", "Post edit", QStyle::SP_DialogApplyButton, ""},
    {"NavCancel", "Cancel edit", QStyle::SP_DialogCancelButton, ""},
    {"NavRefresh", "Refresh data", QStyle::SP_BrowserReload, ""},
};
} // namespace

TDBNavigator::TDBNavigator(QWidget *parent) : QWidget(parent), m_link(std::make_unique<TFieldDataLink>())
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // Ten buttons, one for each TNavigateBtn value, and index i is cast to that value.
    for (int i = 0; i < 10; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kNav[i].id));
        if (kNav[i].icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(kNav[i].icon));
        else
            b->setText(QString::fromUtf8(kNav[i].text));
        b->setToolTip(widgetText(QString::fromLatin1(kNav[i].id), QString::fromLatin1(kNav[i].hint)));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(TNavigateBtn(i)); });
        lay->addWidget(b);
        m_buttons << b;
    }
    lay->addStretch();
    m_link->onShow = [this] { updateButtons(); };
    // A change of record and a change of dataset state can both change which actions are possible.
    m_link->onState = [this] { updateButtons(); };
    updateButtons();
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetDataSource(TDataSource *s)
{
    m_link->SetDataSource(s);
    updateButtons();
}

void TDBNavigator::SetVisibleButtons(const QList<TNavigateBtn> &buttons)
{
    // Each button not in the list is hidden, so an empty list hides every button.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setVisible(buttons.contains(TNavigateBtn(i)));
}

void TDBNavigator::SetHints(const QStringList &hints)
{
    // Blank hints keep the current tooltip, and extra hints beyond the ten buttons are ignored.
    for (int i = 0; i < hints.size() && i < m_buttons.size(); ++i)
        if (!hints[i].trimmed().isEmpty())
            m_buttons[i]->setToolTip(hints[i].trimmed());
}

QStringList TDBNavigator::Hints() const
{
    QStringList out;
    for (auto *b : m_buttons)
        out << b->toolTip();
    return out;
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn b) const
{
    return m_buttons[int(b)]->isEnabled();
}

void TDBNavigator::updateButtons()
{
    TDataSet *ds = m_link->DataSet();
    const bool active = ds && ds->Active();
    const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
    const bool canModify = active && ds->CanModify();
    const bool empty = !active || ds->IsEmpty();
    // With RecNo 1 of 5, bof is true and eof false, so First and Prior are disabled while Next and
    // Last stay enabled.
    const bool bof = !active || ds->Bof() || ds->RecNo() <= 1;
    const bool eof = !active || ds->Eof() || ds->RecNo() >= ds->RecordCount();
    // The order follows kNav. Moving, insert and refresh are off while editing, post and cancel
    // are on only then, and delete and edit also need a record.
    const bool en[10] = {!bof && !editing, !bof && !editing, !eof && !editing, !eof && !editing,
                         canModify && !editing, canModify && !empty && !editing, canModify && !empty && !editing,
                         editing, editing, active && !editing};
    for (int i = 0; i < 10; ++i)
        m_buttons[i]->setEnabled(en[i]);
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    TDataSet *ds = m_link->DataSet();
    if (!ds || !ds->Active())
        return;
    try {
        switch (button) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert: ds->Insert(); break;
        case nbDelete:
            // A refused confirmation returns before the action, so OnClick is not called.
            if (ConfirmDelete && !platform::ui().confirm(this, widgetText(QStringLiteral("NavDeleteQ"),
                                                                          QStringLiteral("Delete record?"))))
                return;
            ds->Delete();
            break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
        }
        // OnClick runs only after the action succeeded. An exception skips both the button update
        // and OnClick.
        updateButtons();
        if (OnClick)
            OnClick(*this, button);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        showError(this, e);
    }
}

} // namespace platform::widgets
