#pragma once
// The record navigator: the buttons that move through and edit a data source's dataset.
#include "platform/widgets/FieldDataLink.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;

namespace platform::widgets {

// Record navigator: first, prior, next, last, insert, delete, edit, post, cancel, refresh.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    explicit TDBNavigator(QWidget *parent = nullptr);
    ~TDBNavigator() override;
    platform::db::TDataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(platform::db::TDataSource *s);
    void SetVisibleButtons(const QList<TNavigateBtn> &buttons);
    // Hints in button order (first ... refresh); missing ones keep their defaults.
    void SetHints(const QStringList &hints);
    QStringList Hints() const;
    bool ConfirmDelete = true;
    void BtnClick(TNavigateBtn button);
    bool ButtonEnabled(TNavigateBtn button) const;
    QToolButton *button(TNavigateBtn b) const { return m_buttons.value(int(b)); }
    std::function<void(TDBNavigator &, TNavigateBtn)> OnClick; // after the button's action

private:
    void updateButtons();
    std::unique_ptr<TFieldDataLink> m_link;
    QList<QToolButton *> m_buttons;
};

} // namespace platform::widgets
