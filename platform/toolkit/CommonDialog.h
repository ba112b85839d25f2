#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;
class QFileDialog;

namespace platform {

// The common file dialog control: properties that keep their values from one use to the
// next, and modal Open and Save dialogs. It runs Qt's own dialog, never the desktop's,
// so it works under Qt's own event dispatcher; tests answer it through ModalSeam.
class CommonDialog {
public:
    enum Flag : std::int32_t {
        OverwritePrompt = 0x2,  // ask before replacing an existing file
        HideReadOnly = 0x4,     // no read-only check box (Qt's dialog never has one)
        Explorer = 0x80000,     // the ordinary dialog (the only kind there is)
    };

    explicit CommonDialog(QWidget* owner = nullptr) : m_owner(owner) {}

    // "description|pattern|description|pattern|...", patterns separated by ";".
    QString Filter;
    // 1-based entry of Filter, preselected on show and read back afterwards.
    std::int16_t FilterIndex = 0;
    // The folder to start in; one that does not exist leaves the dialog's own choice.
    QString InitDir;
    std::int32_t Flags = 0;
    // Preset in the dialog's name box; afterwards the chosen full path, empty on cancel.
    QString FileName;

    void ShowOpen();
    void ShowSave();

    // The Filter's entries as the dialog shows them, "description (patterns)".
    static QStringList nameFilters(const QString& filter);

private:
    void show(bool save);

    QWidget* m_owner;
};

}  // namespace platform
