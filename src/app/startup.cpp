#include "startup.h"

#include "qt_text.h"

#include "about/about_form.h"
#include "about/appearance.h"
#include "common/errors.h"
#include "common/messages.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

namespace app {

void initialiseApplication(QApplication& application) {
    // The title names the application; it is not set as display name, which Qt would append to
    // every window caption.
    QApplication::setApplicationName(toQString(messages::kAppTitle));
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QApplication::setFont(about::windowFont());
    application.setQuitOnLastWindowClosed(true);
    // Qt's own texts (the file dialogs, standard buttons and context menus) in simplified Chinese:
    // the translation installed beside the program (the Windows installer's) or Qt's own.
    auto* translator = new QTranslator(&application);
    for (const QString& folder : {QApplication::applicationDirPath() + QStringLiteral("/translations"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            QApplication::installTranslator(translator);
            break;
        }
    }
}

Program::Program(std::unique_ptr<TMainForm> mainForm, std::unique_ptr<catalogue::TDM> dm)
    : m_dm(std::move(dm)), m_mainForm(std::move(mainForm)) {}

Program::~Program() = default;

std::unique_ptr<Program> startProgram(Dialogs& dialogs, const std::string& cataloguePath) {
    auto mainForm = std::make_unique<TMainForm>(dialogs);
    std::unique_ptr<catalogue::TDM> dm;
    try {
        dm = std::make_unique<catalogue::TDM>(cataloguePath);
    } catch (const std::exception& error) {
        dialogs.generalError(error.what());
        return nullptr;
    }
    mainForm->setDataModule(*dm);
    // The dialog belongs to the main window and goes with it.
    mainForm->setAboutForm(new about::TAboutForm(mainForm.get()));
    return std::make_unique<Program>(std::move(mainForm), std::move(dm));
}

} // namespace app
