#pragma once
// What every data-aware control shares: its link to one field of its data source's current
// record, the accessors of the data source and field, and the write and event helpers.
#include "platform/db/DataSet.h"

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

namespace platform::widgets {

// The link of one control to one field. The control gives it two callbacks: show the field's
// value, and (optionally) react to the dataset's state.
class TFieldDataLink : public platform::db::TDataLink {
public:
    std::function<void()> onShow;    // record moved or changed, dataset opened or closed
    std::function<void()> onState;   // edit state changed
    std::function<void()> onUpdate;  // a post is coming: write typed text that is not written yet

    QString FieldName;
    platform::db::TField *Field() const; // nullptr when the dataset is closed or lacks the field
    bool CanModify() const;
    // Puts the dataset into edit state when it browses; false when it cannot be edited.
    bool Edit();
    bool writing = false; // the control is writing: its own change needs no redisplay

protected:
    void ActiveChanged() override { show(); }
    void DataSetChanged() override { show(); }
    void DataSetScrolled(int) override { show(); }
    void RecordChanged(platform::db::TField *field) override;
    void EditingChanged() override { if (onState) onState(); }
    void StateChanged() override { if (onState) onState(); }
    void LayoutChanged() override { show(); }
    void UpdateData() override
    {
        if (onUpdate)
            onUpdate();
    }

private:
    void show()
    {
        if (!writing && onShow)
            onShow();
    }
};

// Shared data source / data field accessors.
#define PLATFORM_DATA_FIELD_API                                                                  \
    platform::db::TDataSource *DataSource() const { return m_link->DataSource(); }             \
    void SetDataSource(platform::db::TDataSource *s) { m_link->SetDataSource(s); refresh(); }  \
    QString DataField() const { return m_link->FieldName; }                                    \
    void SetDataField(const QString &name) { m_link->FieldName = name; refresh(); }            \
    platform::db::TField *Field() const { return m_link->Field(); }

// Shows an error of a control's write or event handler through the UI service.
void showError(QWidget *w, const std::exception &e);

// Runs a write to the field with the link marked, so the control's own change is not shown
// back to it while the user types.
template <class F>
bool writeField(QWidget *w, TFieldDataLink &link, F &&write)
{
    platform::db::TField *f = link.Field();
    if (!f)
        return false;
    try {
        if (!link.Edit())
            return false;
        link.writing = true;
        write(f);
        link.writing = false;
        return true;
    } catch (const platform::db::EAbort &) {
        link.writing = false;
    } catch (const std::exception &e) {
        link.writing = false;
        showError(w, e);
    }
    return false;
}

// Calls an event handler of a control; its errors are shown, an abort ends it silently.
template <class Handler, class Control>
void callHandler(const Handler &handler, Control &control)
{
    try {
        if (handler)
            handler(control);
    } catch (const platform::db::EAbort &) {
    } catch (const std::exception &e) {
        showError(&control, e);
    }
}

} // namespace platform::widgets
