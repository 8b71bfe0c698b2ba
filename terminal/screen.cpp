/*
 * Keeps the wanted and shown screen images and a queue of windows to repaint, and drives the
 * terminal through termcap calls. twRefresh(w) queues a window; twRefresh(nullptr) paints the
 * queued windows into a blank taskWindow, sends the difference from shaddowWindow through
 * tRefresh, then empties the queue. twSetWindow enters screen mode and twSetTerm leaves it, with
 * twMode telling which holds. Both images are sized together to the terminal, so the diff always
 * compares equal shapes.
 */
#include "terminal/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/errors.h"
#include "terminal/tcout.h"
#include "terminal/termcap.h"
#include "terminal/tty.h"

TaskWindow taskWindow;
TaskWindow shaddowWindow;
int twMode = 0;

namespace {

// Windows awaiting the next repaint, linked through Wnd::next; each Wnd's queued flag mirrors
// membership so unqueue can skip the scan.
Wnd* repaintHead = nullptr;

void unqueue(Wnd* w) {
    if (!w->queued)
        return;
    // Walking pointers to links unlinks the head and inner nodes alike.
    for (Wnd** p = &repaintHead; *p; p = &(*p)->next)
        if (*p == w) {
            *p = w->next;
            break;
        }
    w->next = nullptr;
    w->queued = false;
}

// The images follow the terminal's size.
void sizeImages() {
    // resize blanks every cell, so it runs only when the size changed.
    if (taskWindow.lines != tPhylindim || taskWindow.columns != tPhycoldim) {
        taskWindow.resize(tPhylindim, tPhycoldim);
        shaddowWindow.resize(tPhylindim, tPhycoldim);
    }
}

}  // namespace

void TaskWindow::resize(int l, int c) {
    lines = l;
    columns = c;
    // Every cell becomes blank; earlier content is lost.
    cells.assign(static_cast<size_t>(l) * static_cast<size_t>(c), CELL_BLANK);
}

void TaskWindow::taClear() { std::fill(cells.begin(), cells.end(), CELL_BLANK); }

int twInit() {
    if (tcInit() != 0) {
        rtsSetFormMsg(tcTermName());
        return TC_ERR_NOENTRY;
    }
    sizeImages();
    return 0;
}

Wnd* twOpen(int lines, int columns, int line, int column, int border, uint32_t attribute) {
    return new Wnd(lines, columns, line, column, border, attribute);
}

void twClose(Wnd* w) {
    if (!w)
        return;
    // Unqueued first so the repaint list never holds a deleted window.
    unqueue(w);
    delete w;
}

int twDisplay(Wnd* w, int row, int column, int width, uint32_t attribute, const char* text,
              int length) {
    return w ? w->displayfield(row, column, width, attribute, text, length) : 0;
}

void twDisplayLine(Wnd* w, int row, int column, int dir, int count, uint32_t attribute) {
    if (w)
        w->displayLine(row, column, dir, count, attribute);
}

void twDrawLine(Wnd* w, int row, int column, int count, int piece, uint32_t attribute) {
    if (w)
        w->drawLine(row, column, count, piece, attribute);
}

void twErase(Wnd* w, int row, int count) {
    if (w)
        w->erase(row, count);
}

void twErase(Wnd* w) {
    if (w)
        w->erase();
}

void twClearToEol(Wnd* w, int row, int column) {
    if (w)
        w->clearToEol(row, column);
}

void twSetcursor(Wnd* w, int, int row, int column) {
    if (!w)
        return;
    int y = std::clamp(w->line + w->border + row, 0, tPhylindim - 1);
    int x = std::clamp(w->column + w->border + column, 0, tPhycoldim - 1);
    // In screen mode the move goes through tMoveTo with the shown image, otherwise straight to the
    // terminal.
    if (twMode)
        tMoveTo(shaddowWindow, y, x);
    else
        tcDoCursor(y, x);
    tcFlush();
}

void twRefresh(Wnd* w) {
    if (w) {
        unqueue(w);
        w->next = repaintHead;
        repaintHead = w;
        w->queued = true;
        return;
    }
    twSetWindow();
    if (!twMode)
        return;  // no usable terminal: twInit reported it
    // Starting from blank leaves cells no queued window covers blank, so a window not queued again
    // disappears at this repaint.
    taskWindow.taClear();
    for (Wnd* p = repaintHead; p; p = p->next)
        p->putimage(taskWindow);
    tRefresh(shaddowWindow, taskWindow);
    while (repaintHead) {
        Wnd* p = repaintHead;
        repaintHead = p->next;
        p->next = nullptr;
        p->queued = false;
    }
}

void twRedraw() {
    twSetWindow();
    if (!twMode)
        return;
    ttySetRaw();
    // With the shown image and terminal both blank, tRefresh treats every non-blank wanted cell as
    // changed and resends it.
    shaddowWindow.taClear();
    tcDoClear();
    tRefresh(shaddowWindow, taskWindow);
}

void twSetWindow() {
    if (twMode || tcInit() != 0)
        return;
    ttySetRaw();
    sizeImages();
    tcDoInit();
    tcDoClear();
    tcFlush();
    shaddowWindow.taClear();
    // Set only after the terminal is initialised and cleared.
    twMode = 1;
}

void twSetTerm() {
    ttySetNormal();
    if (twMode) {
        tcDoReset();
        tcDoCursor(tPhylindim - 1, 0);
        tcFlush();
        twMode = 0;
    }
}

void twExit() { twSetTerm(); }

void twBell() {
    tcDoBell();
    tcFlush();
}

void twUser(int n) {
    tcInit();
    tcDoUser(n);
    tcFlush();
}

int twColdim() { return tPhycoldim; }
int twLindim() { return tPhylindim; }

void twDump() {
    // The files are chosen once, at the first call; with neither variable set, each call returns
    // at once.
    static bool opened = false;
    static FILE* text = nullptr;
    static FILE* dump = nullptr;
    if (!opened) {
        opened = true;
        const char* t = std::getenv("DBSCREENOUT");
        const char* d = std::getenv("DBSCREENDUMP");
        if (t && *t)
            text = std::fopen(t, "a");
        if (d && *d)
            dump = std::fopen(d, "a");
    }
    if (!text && !dump)
        return;
    for (int y = 0; y < shaddowWindow.lines; y++) {
        const uint32_t* r = shaddowWindow.row(y);
        for (int x = 0; x < shaddowWindow.columns; x++) {
            if (text)
                std::fputc(static_cast<int>(r[x] & CELL_CHAR), text);
            if (dump)
                std::fwrite(&r[x], sizeof r[x], 1, dump);
        }
        if (text)
            std::fputc('\n', text);
        if (dump)
            std::fputc('\n', dump);
    }
    if (text)
        std::fflush(text);
    if (dump)
        std::fflush(dump);
}
