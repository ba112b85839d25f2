#include "platform/toolkit/CommonDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/toolkit/ModalSeam.h"

namespace platform {

QStringList CommonDialog::nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses that end the entry; a description
        // that already ends in them is shown as it is.
        const QString ending = QLatin1Char('(') + patterns + QLatin1Char(')');
        entries << (description.endsWith(ending) ? description
                                                 : description + QLatin1Char(' ') + ending);
    }
    return entries;
}

namespace {

QString& lastFolder() {
    static QString folder;
    return folder;
}

// Without a folder of its own a dialog would open in the working folder, which for a copy
// started by New Window is the program's own folder: the last folder a file was chosen in,
// else the user's pictures folder, else home.
QString fallbackFolder() {
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

}  // namespace

void CommonDialog::ShowOpen() { show(false); }
void CommonDialog::ShowSave() { show(true); }

void CommonDialog::show(bool save) {
    QFileDialog dialog(m_owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Flags & OverwritePrompt));

    const QStringList filters = nameFilters(Filter);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    dialog.setDirectory(QFileInfo(InitDir).isDir() && !InitDir.isEmpty() ? InitDir
                                                                         : fallbackFolder());
    // A full path also moves the dialog to its folder, as the name box shows it.
    if (!FileName.isEmpty()) {
        const QFileInfo preset(FileName);
        if (preset.isAbsolute() && preset.dir().exists()) dialog.setDirectory(preset.dir());
        dialog.selectFile(preset.isAbsolute() ? preset.fileName() : FileName);
    }

    if (!ModalSeam::answerDialog(dialog)) dialog.exec();

    const qsizetype selected = filters.indexOf(dialog.selectedNameFilter());
    if (selected >= 0) FilterIndex = static_cast<std::int16_t>(selected + 1);
    const QStringList chosen = dialog.selectedFiles();
    FileName =
        dialog.result() == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString();
    if (!FileName.isEmpty()) lastFolder() = QFileInfo(FileName).absolutePath();
}

}  // namespace platform
