// Screen dumps: the text area's cells as text, with the cursor, the
// attributes, the title, the menu bar, the toolbar and the scroll bars.
#include "host/host_state.h"
#include "host/host_charset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns the state held in host_s into plain text that can be compared between runs. dump_string
// does the work: it reads the grid through host_grid_cell, converts each character to UTF-8 and,
// in the full form, adds the cursor, runs of equal looks and the chrome's state. host_dump_text
// hands that string to a caller as a C string, while host_dump writes the full form, the trimmed
// text and the drawing counters to three files.
static std::string hex(host_color c)
{
    char b[8];
    snprintf(b, sizeof b, "%02x%02x%02x", c & 255, (c >> 8) & 255, (c >> 16) & 255);
    return b;
}

// A cell's look: colours, then the attribute number when not 0, then the
// bits as letters (r inverse, b bold, i italic, u underline, c undercurl,
// s standout).
static std::string attr_text(const host_cell &c)
{
    std::string s = hex(c.fg) + "/" + hex(c.bg);
    if (c.attr) s += " a" + std::to_string(c.attr);
    static const char letters[] = "rbiucs";
    // The letters stand in bit order, lowest first, so bits 0x0A gives "bu".
    std::string f;
    for (int i = 0; i < 6; i++)
        if (c.bits & (1 << i)) f += letters[i];
    return f.empty() ? s : s + " " + f;
}

// 1 when two cells look alike apart from their characters.
static bool same_look(const host_cell &a, const host_cell &b)
{
    return a.fg == b.fg && a.bg == b.bg && a.attr == b.attr && a.bits == b.bits;
}

// With full false the result is just the rows of text; with full true it is the labelled report,
// whose row and column numbers count from the text area's top left cell.
static std::string dump_string(bool full)
{
    // Without a text window the main window's client area is dumped, and without either the whole
    // grid.
    host_win *w = host_win_get(host_s.text_window ? host_s.text_window : host_s.main_window);
    host_rect sc = w ? host_win_screen_client(w) : host_rect{0, 0, host_s.cols * HOST_CELL_W, host_s.rows * HOST_CELL_H};
    int c0 = sc.left / HOST_CELL_W, r0 = sc.top / HOST_CELL_H;
    int cols = (sc.right - sc.left) / HOST_CELL_W, rows = (sc.bottom - sc.top) / HOST_CELL_H;
    std::string out;
    // A window may reach past the grid; such cells read as blanks, so every row keeps its full
    // number of columns.
    auto cell = [&](int r, int c) {
        host_cell *p = host_grid_cell(c0 + c, r0 + r);
        return p ? *p : host_cell{' ', 0, 0, 0, host_rgb(255, 255, 255)};
    };
    std::vector<std::string> text;
    for (int r = 0; r < rows; r++) {
        std::string line;
        for (int c = 0; c < cols; c++) {
            // A cell's character takes at most 3 bytes in UTF-8, so a line can hold more bytes
            // than columns.
            char u[4];
            int n = host_cp1252_to_utf8(cell(r, c).ch, u);
            line.append(u, (size_t)n);
        }
        text.push_back(line);
    }
    if (!full) {
        for (auto &l : text) {
            // Only trailing blanks go; an all-blank row still gives an empty line, so line numbers
            // match rows.
            size_t e = l.find_last_not_of(' ');
            out += (e == std::string::npos ? "" : l.substr(0, e + 1)) + "\n";
        }
        return out;
    }
    out += "size " + std::to_string(cols) + "x" + std::to_string(rows) + "\n";
    // A negative caret row means that no cursor is shown.
    if (host_s.caret_row < 0) {
        out += "cursor none\n";
    } else {
        static const char *const shapes[] = {"block", "hbar", "vbar", "hollow"};
        int sh = host_s.caret_shape >= 0 && host_s.caret_shape <= 3 ? host_s.caret_shape : 0;
        out += "cursor " + std::to_string(host_s.caret_row) + " " + std::to_string(host_s.caret_col) + " " +
               shapes[sh] + (sh == 1 || sh == 2 ? " " + std::to_string(host_s.caret_percent) : "") + "\n";
    }
    out += "text:\n";
    for (auto &l : text) out += l + "\n";
    out += "attributes:\n";
    for (int r = 0; r < rows; r++) {
        int start = 0;
        // c runs one past the last column so that the row's final run is written too. With 80
        // columns and a new look at column 10, the runs are 0-9 and 10-79.
        for (int c = 1; c <= cols; c++) {
            if (c < cols && same_look(cell(r, c), cell(r, start))) continue;
            out += std::to_string(r) + " " + std::to_string(start) + "-" + std::to_string(c - 1) + " " +
                   attr_text(cell(r, start)) + "\n";
            start = c;
        }
    }
    host_win *m = host_win_get(host_s.main_window);
    out += "title " + std::string(m ? m->title : "") + "\n";
    std::string menu;
    // The count test comes first because [] on the map would add an empty menu for an unknown
    // handle.
    if (m && m->menu && host_s.menus.count(m->menu))
        for (auto &it : host_s.menus[m->menu].items) {
            menu += " " + host_menu_text(it.text);
            if (it.flags & HOST_MF_GRAYED) menu += "(grey)";
        }
    out += "menu" + menu + "\n";
    // Collected apart, since the children come in any order but the toolbar line precedes the
    // scroll bars.
    std::string bars, tools;
    if (m)
        for (host_hwnd k : m->shown_children) {
            host_win *c = host_win_get(k);
            if (!c) continue;
            host_rect r = host_win_screen_client(c);
            // Relative to the text area, so a bar to the left of it or above it gets a negative
            // number.
            int bc = r.left / HOST_CELL_W - c0, br = r.top / HOST_CELL_H - r0;
            if (c->cls == "SCROLLBAR") {
                int len = c->vert ? (r.bottom - r.top) / HOST_CELL_H : (r.right - r.left) / HOST_CELL_W;
                bars += c->vert ? "scrollbar vertical col " + std::to_string(bc) + " rows " +
                                      std::to_string(br) + "-" + std::to_string(br + len - 1)
                                : "scrollbar horizontal row " + std::to_string(br) + " cols " +
                                      std::to_string(bc) + "-" + std::to_string(bc + len - 1);
                bars += " range " + std::to_string(c->sb_min) + "-" + std::to_string(c->sb_max) + " pos " +
                        std::to_string(c->sb_pos) + "\n";
            } else if (c->cls == "TOOLBAR") {
                for (auto &b : c->buttons)
                    tools += b.style == 1 ? " |" : " " + host_toolbar_label(c, b) + ((b.state & 4) ? "" : "(grey)");
            }
        }
    out += "toolbar" + tools + "\n";
    std::string tip;
    int tip_col, tip_row;
    if (host_tooltip(&tip, &tip_col, &tip_row)) {
        out += "tooltip row " + std::to_string(tip_row - r0) + " col " + std::to_string(tip_col - c0) + " ";
        for (char ch : tip) {
            char u[4];
            out.append(u, (size_t)host_cp1252_to_utf8((unsigned char)ch, u));
        }
        out += "\n";
    }
    out += bars;
    out += "beeps " + std::to_string(host_s.beeps) + "\n";
    return out;
}

// The caller owns the malloc'ed copy and must free it; null when memory runs out.
char *host_dump_text(int full)
{
    std::string s = dump_string(full != 0);
    char *p = (char *)malloc(s.size() + 1);
    if (p) memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

static bool write_file(const std::string &path, const std::string &data)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose writes out what is still buffered, so its failure counts as well; it stands first so
    // that the file is closed even after a short write.
    return fclose(f) == 0 && ok;
}

// Returns 1 when all three files were written; the first failure stops the rest, leaving earlier
// files in place.
int host_dump(const char *dir, const char *name)
{
    std::string base = std::string(dir) + "/" + name;
    host_stats st = host_s.stats;
    std::string stats = "cells_drawn " + std::to_string(st.cells_drawn) + "\ncells_changed " +
                        std::to_string(st.cells_changed) + "\ndraw_calls " + std::to_string(st.draw_calls) +
                        "\nterminal_bytes " + std::to_string(st.terminal_bytes) + "\nchrome_draws " +
                        std::to_string(st.chrome_draws) + "\n";
    return write_file(base, dump_string(true)) && write_file(base + ".text", dump_string(false)) &&
           write_file(base + ".stats", stats);
}
