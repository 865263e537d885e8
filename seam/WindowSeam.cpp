#include "seam/WindowSeam.h"

#include <cassert>

namespace {
IUiServices* g_pUi = nullptr;
}

IUiServices& Ui()
{
    assert(g_pUi != nullptr && "the window back-end installs its services at start-up");
    return *g_pUi;
}

void SetUi(IUiServices* pServices)
{
    g_pUi = pServices;
}

bool HasUi()
{
    return g_pUi != nullptr;
}

int AfxMessageBox(const std::string& strText, unsigned nFlags)
{
    return Ui().MessageBox(strText, nFlags);
}
