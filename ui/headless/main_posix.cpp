// The Linux build of Zarnell: unattended runs of a project on the headless back-end.
#include "ui/MyZarnellApp.h"
#include "platform/Platform.h"
#include "ui/headless/HeadlessUi.h"

int main(int argc, char** argv)
{
    CHeadlessUi ui;
    ui.m_bEchoToStderr = true;
    ui.m_bDesktopVisible = false;
    SetUi(&ui);
    CMyZarnellApp app(false);
    app.InitInstance(platform::ProcessArguments(argc, argv), platform::ArgumentsInCodePage(argc, argv));
    return app.ExitInstance();
}
