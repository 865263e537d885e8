/*
 * Copies a rectangle of the screen into a 24-bit bitmap and writes it as a BMP file. Both public
 * functions work out the rectangle, one of them widening it over open popup menus, and hand it to
 * CaptureRect, which repaints the window, copies until the picture settles and then writes the
 * file. Small owner types release the GDI objects and the file on each return path.
 */
#include "tests/gui/driver/ScreenCapture.h"

#include "tests/gui/driver/DriverWindows.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace zdriver {

namespace {

// A device context from GetDC is given back with ReleaseDC, while one from CreateCompatibleDC, as
// in MemoryDc, needs DeleteDC.
struct ScreenDc {
    HDC hdc = GetDC(nullptr);
    ScreenDc() = default;
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    ~ScreenDc()
    {
        if (hdc != nullptr)
            ReleaseDC(nullptr, hdc);
    }
};

struct MemoryDc {
    HDC hdc;
    explicit MemoryDc(HDC hdcLike) : hdc(CreateCompatibleDC(hdcLike)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc()
    {
        if (hdc != nullptr)
            DeleteDC(hdc);
    }
};

struct GdiBitmap {
    HBITMAP hBitmap;
    explicit GdiBitmap(HBITMAP h) : hBitmap(h) {}
    GdiBitmap(const GdiBitmap&) = delete;
    GdiBitmap& operator=(const GdiBitmap&) = delete;
    ~GdiBitmap()
    {
        if (hBitmap != nullptr)
            DeleteObject(hBitmap);
    }
};

// unique_ptr does not call its deleter for a null pointer, so fclose is not reached when the open
// failed.
struct FileCloser {
    void operator()(FILE* pFile) const { fclose(pFile); }
};

// The rectangle is in screen coordinates and may be larger than the window; hwnd serves only for
// the repaint.
bool CaptureRect(HWND hwnd, const RECT& rect, const std::wstring& strBmpPath)
{
    // A window that another one has just uncovered may not have repainted yet: have it paint
    // everything now (the messages are sent, so this returns after the painting).
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const int nWidth = rect.right - rect.left;
    const int nHeight = rect.bottom - rect.top;
    if (nWidth <= 0 || nHeight <= 0)
        return false;

    ScreenDc screen;
    MemoryDc memory(screen.hdc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = nHeight;  // bottom-up, as a BMP file stores rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    GdiBitmap bitmap(CreateDIBSection(screen.hdc, &info, DIB_RGB_COLORS, &pBits, nullptr, 0));
    // Checking after all three are created is enough, since each destructor skips a null handle.
    if (screen.hdc == nullptr || memory.hdc == nullptr || bitmap.hBitmap == nullptr)
        return false;
    // Rows of a bitmap are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of pixels
    // and (15 + 3) & ~3 = 16 per row.
    const DWORD nStride = static_cast<DWORD>((nWidth * 3 + 3) & ~3);
    const DWORD nImageBytes = nStride * static_cast<DWORD>(nHeight);
    // Wine hands a window's painting to the X server a little later than it paints: the picture
    // is taken again until two in a row agree (or a few seconds have passed).
    std::vector<unsigned char> aPrevious;
    const CDeadline deadline(3000);
    for (;;) {
        HGDIOBJ hOld = SelectObject(memory.hdc, bitmap.hBitmap);
        const BOOL bCopied = BitBlt(memory.hdc, 0, 0, nWidth, nHeight, screen.hdc, rect.left, rect.top, SRCCOPY);
        // GDI may batch its drawing, so it is flushed before the pixels are read directly through
        // pBits.
        GdiFlush();
        // The bitmap is taken out of the context on each pass, because DeleteObject fails on a
        // bitmap that is still selected.
        SelectObject(memory.hdc, hOld);
        if (!bCopied)
            return false;
        const auto* pBytes = static_cast<const unsigned char*>(pBits);
        if (!aPrevious.empty() && std::equal(aPrevious.begin(), aPrevious.end(), pBytes))
            break;
        // When time runs out the latest copy is kept and written, even though it differs from the
        // one before.
        if (deadline.Passed())
            break;
        aPrevious.assign(pBytes, pBytes + nImageBytes);
        Sleep(50);
    }

    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    // For 5 by 2 pixels this is 14 + 40 + 16 * 2 = 86 bytes.
    header.bfSize = header.bfOffBits + nImageBytes;
    info.bmiHeader.biSizeImage = nImageBytes;

    // Opened only once the picture is in memory, so a failed capture leaves an existing file
    // untouched.
    std::unique_ptr<FILE, FileCloser> pFile(_wfopen(strBmpPath.c_str(), L"wb"));
    if (!pFile)
        return false;
    return fwrite(&header, sizeof header, 1, pFile.get()) == 1 &&
           fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, pFile.get()) == 1 &&
           fwrite(pBits, 1, nImageBytes, pFile.get()) == nImageBytes;
}

}  // namespace

bool CaptureWindow(HWND hwnd, const std::wstring& strBmpPath)
{
    RECT rect{};
    return GetWindowRect(hwnd, &rect) && CaptureRect(hwnd, rect, strBmpPath);
}

namespace {

// Called by EnumWindows for each top-level window; lParam points to the rectangle that grows to
// enclose each visible popup menu (class "#32768"). Returning TRUE keeps the enumeration going, as
// submenus are windows of their own.
BOOL CALLBACK AddMenuRect(HWND hwnd, LPARAM lParam)
{
    wchar_t szClass[16] = {};
    GetClassNameW(hwnd, szClass, 15);
    if (IsWindowVisible(hwnd) && wcscmp(szClass, L"#32768") == 0) {
        RECT rectMenu{};
        GetWindowRect(hwnd, &rectMenu);
        RECT& rect = *reinterpret_cast<RECT*>(lParam);
        UnionRect(&rect, &rect, &rectMenu);
    }
    return TRUE;
}

}  // namespace

bool CaptureWindowWithMenus(HWND hwnd, const std::wstring& strBmpPath)
{
    RECT rect{};
    if (!GetWindowRect(hwnd, &rect))
        return false;
    // The rectangle starts as the window's own, so with no menu open the picture equals that of
    // CaptureWindow.
    EnumWindows(AddMenuRect, reinterpret_cast<LPARAM>(&rect));
    return CaptureRect(hwnd, rect, strBmpPath);
}

}  // namespace zdriver
