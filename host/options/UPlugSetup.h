#pragma once
// The options of one utility plug-in: its options file and the dialog that edits it.
#include <QDialog>
#include <QString>
#include <QStringList>

class QTableWidget;
class QPushButton;

namespace host {

// The options file of a utility plug-in: section "options" (name=value) and section "OptType",
// whose k-th line gives the editor of the k-th option (matched by position, not by name).
struct PlugOptions {
    enum Editor { Text, Dir, Logical };

    QStringList names;
    QStringList values;
    QStringList types;

    void load(const QString &path);
    // "Dir" and "L" (any letter case) have a cell button; a row without a type line is text.
    Editor editorOf(int row) const;
    // The "L" button: "false" (any case) becomes "true", anything else "false".
    static QString toggled(const QString &value);
    // Writes every name=value pair back into section "options".
    static void save(const QString &path, const QStringList &names, const QStringList &values);
};

// The options dialog of a utility plug-in: one row per option, a button in the value cell of the
// folder and logical options; Ok writes the options back, Cancel discards the edits.
class TfrmPlugSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPlugSetup(QWidget *parent = nullptr);

    void LoadPluginOptions(const QString &path);

    // Presses the cell button of a data row (1-based, as in the grid with its header row).
    void grOptionsDoCellEdit(int row);
    bool hasCellButton(int row) const;
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString &text);
    int optionCount() const { return m_options.names.size(); }

    QTableWidget *grOptions = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

public slots:
    void Button1Click();

private:
    QString m_path;
    PlugOptions m_options;
};

} // namespace host
