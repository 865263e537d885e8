// The Linux build of Zarnell: unattended runs of a project on the headless back-end.
#include "app/Usage.h"
#include "platform/Platform.h"
#include "ui/MyZarnellApp.h"
#include "ui/headless/HeadlessUi.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = platform::ProcessArguments(argc, argv);
    // Information requests are answered before any user interface or project is touched, and end
    // with 0.
    switch (ParseInfoRequest(arguments)) {
    case InfoRequest::Help:
        platform::WriteStdout(UsageText());
        return 0;
    case InfoRequest::Version:
        platform::WriteStdout(VersionText());
        return 0;
    case InfoRequest::None:
        break;
    }
    CHeadlessUi ui;
    ui.m_bEchoToStderr = true;
    ui.m_bDesktopVisible = false;
    // Registered before the application starts, because the dialog fetches its services through
    // Ui().
    SetUi(&ui);
    CMyZarnellApp app(false);
    // The return value is always false and tells nothing; the outcome is in ExitInstance.
    app.InitInstance(arguments, platform::ArgumentsInCodePage(argc, argv));
    return app.ExitInstance();
}
