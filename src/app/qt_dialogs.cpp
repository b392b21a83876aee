/*
 * Builds Qt message boxes and file dialogs for the Dialogs interface and shows them modal to a
 * parent widget. Each message method passes a BoxKind to show. show gets a box from
 * makeMessageBox, runs it and turns the clicked button into an index, while lookOf maps each kind
 * to a caption and icon. The file methods translate the pipe-separated filter string with
 * qtFileFilter. After a file dialog closes, they process pending non-input events so the window
 * beneath is repainted.
 */
#include "qt_dialogs.h"

#include "qt_text.h"

#include "common/messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>

namespace app {

namespace {

// Caption and icon of one BoxKind, read by makeMessageBox.
struct BoxLook {
    const char* caption; // nullptr: the application title
    QMessageBox::Icon icon;
};

// Confirmation and Question share a caption and icon, and ImportCheck uses the warning icon under
// its own caption. GeneralError, and any value not listed, leaves the switch and gets a null
// caption with the critical icon.
BoxLook lookOf(BoxKind kind) {
    switch (kind) {
    case BoxKind::Warning:
        return {messages::kWarningCaption, QMessageBox::Warning};
    case BoxKind::Information:
        return {messages::kInformationCaption, QMessageBox::Information};
    case BoxKind::ImportCheck:
        return {messages::kImportCheckCaption, QMessageBox::Warning};
    case BoxKind::Confirmation:
    case BoxKind::Question:
        return {messages::kConfirmationCaption, QMessageBox::Question};
    case BoxKind::Error:
        return {messages::kErrorCaption, QMessageBox::Critical};
    case BoxKind::GeneralError:
        break;
    }
    return {nullptr, QMessageBox::Critical};
}

// A long import or export follows a file dialog: the window beneath is repainted first, so that the
// dialog's image does not stay on it until the work ends.
void repaintAfterDialog() {
    // Input events are excluded, so only paint and other pending events run here; clicks and keys
    // stay queued for later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(BoxKind kind, const std::string& text, QWidget* parent) {
    const BoxLook look = lookOf(kind);
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(toQString(look.caption != nullptr ? look.caption : messages::kAppTitle));
    box->setIcon(look.icon);
    // Plain text keeps characters such as '<' in a message from being read as rich text.
    box->setTextFormat(Qt::PlainText);
    // Only GeneralError gets a closing period, so "Disk full" is shown as "Disk full.".
    box->setText(toQString(kind == BoxKind::GeneralError ? text + "." : text));
    // Yes is added before No, so show returns 0 for Yes and 1 for No, which question relies on;
    // Escape answers No.
    if (kind == BoxKind::Question) {
        QPushButton* yes = box->addButton(toQString(messages::kYesButton), QMessageBox::YesRole);
        QPushButton* no = box->addButton(toQString(messages::kNoButton), QMessageBox::NoRole);
        box->setDefaultButton(yes);
        box->setEscapeButton(no);
    } else {
        QPushButton* ok = box->addButton(toQString(messages::kOkButton), QMessageBox::AcceptRole);
        // With a single OK button, Enter and Escape both click it, so show returns 0 for these
        // kinds unless the box closes without a click.
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    return box;
}

QString qtFileFilter(std::string_view filter) {
    // The string holds description|patterns pairs. A trailing description without patterns is
    // dropped, and an empty string yields no filters.
    const QStringList parts = toQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        // Qt reads the patterns, separated by spaces, from the parentheses at the end of the description.
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString tail = QLatin1Char('(') + patterns + QLatin1Char(')');
        // A description that already ends with its patterns is kept: "All(*.*)|*.*" stays
        // "All(*.*)", while "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)".
        filters << (description.endsWith(tail) ? description : description + QLatin1Char(' ') + tail);
    }
    // Qt separates name filters with two semicolons.
    return filters.join(QStringLiteral(";;"));
}

std::unique_ptr<QFileDialog> makeSaveDialog(std::string_view filter, const std::string& fileName, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), QString(), qtFileFilter(filter));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // "Description|*.xls|Description|*.xlsx..." : a name typed without an extension gets the one of
    // the chosen filter's first pattern (the first filter's at the start).
    QStringList suffixes;
    // Odd indices hold the patterns, so suffixes[k] belongs to the k-th name filter that
    // qtFileFilter builds, even when the string ends with a lone description.
    const QStringList parts = toQString(filter).split(QLatin1Char('|'));
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        const QString pattern = parts[i].split(QLatin1Char(';')).front();
        const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
        // A pattern without a dot, or one ending in '*' like "*.*", gives an empty suffix, so
        // names under that filter keep what was typed; "*.xlsx;*.xlsm" gives "xlsx".
        suffixes << (dot >= 0 && !pattern.endsWith(QLatin1Char('*')) ? pattern.mid(dot + 1) : QString());
    }
    if (!suffixes.isEmpty()) {
        dialog->setDefaultSuffix(suffixes.front());
    }
    QFileDialog* view = dialog.get();
    // The chosen filter is found by its text in nameFilters, and text not found leaves the suffix
    // unchanged. The dialog is the connection's context, so the connection ends with it, and the
    // lambda holds its own copy of suffixes.
    QObject::connect(view, &QFileDialog::filterSelected, view, [view, suffixes](const QString& chosen) {
        const qsizetype index = view->nameFilters().indexOf(chosen);
        if (index >= 0 && index < suffixes.size()) {
            view->setDefaultSuffix(suffixes[index]);
        }
    });
    dialog->selectFile(toQString(fileName));
    return dialog;
}

int QtDialogs::show(BoxKind kind, const std::string& text) {
    const std::unique_ptr<QMessageBox> box = makeMessageBox(kind, text, m_parent);
    box->exec();
    // Returns the clicked button's position among the box's buttons, or -1 when the box closed
    // without any button clicked.
    return box->buttons().indexOf(box->clickedButton());
}

void QtDialogs::warning(const std::string& text) {
    show(BoxKind::Warning, text);
}
void QtDialogs::information(const std::string& text) {
    show(BoxKind::Information, text);
}
void QtDialogs::importCheck(const std::string& text) {
    show(BoxKind::ImportCheck, text);
}
void QtDialogs::confirmation(const std::string& text) {
    show(BoxKind::Confirmation, text);
}
bool QtDialogs::question(const std::string& text) {
    // Only the first button, Yes, counts as agreement; No or no click gives false.
    return show(BoxKind::Question, text) == 0;
}
void QtDialogs::error(const std::string& text) {
    show(BoxKind::Error, text);
}
void QtDialogs::generalError(const std::string& text) {
    show(BoxKind::GeneralError, text);
}

std::optional<std::string> QtDialogs::openFileName(const std::string& filter) {
    // The static dialog returns an empty string when cancelled, which becomes nullopt.
    const QString name = QFileDialog::getOpenFileName(m_parent, QString(), QString(), qtFileFilter(filter));
    repaintAfterDialog();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return toStdString(name);
}

std::optional<std::string> QtDialogs::saveFileName(const std::string& filter, const std::string& fileName) {
    const std::unique_ptr<QFileDialog> dialog = makeSaveDialog(filter, fileName, m_parent);
    // An acceptance with no selected file is treated like a cancel.
    const bool accepted = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    // The dialog is hidden rather than destroyed before repainting, so its area is redrawn while
    // its selection can still be read below.
    dialog->hide();
    repaintAfterDialog();
    if (!accepted) {
        return std::nullopt;
    }
    const QString name = dialog->selectedFiles().front();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return toStdString(name);
}

void QtDialogs::beep() {
    QApplication::beep();
}

} // namespace app
