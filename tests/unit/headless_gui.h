// The GUI marked up on an empty headless host for the length of a scope, so
// that questions read their answers from the input buffer or the script;
// the GUI state and the host are given back at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/host.h"
#include "platform/gui.h"

struct HeadlessGui {
    gui_state_rec saved = gui_state;

    HeadlessGui()
    {
        setenv("JUB_BACKEND", "headless", 1);
        unsetenv("JUB_SCRIPT");
        EXPECT_EQ(host_init(), 1);
        host_reset();
        gui_state.in_use = 1;
        gui_state.starting = 0;
    }
    ~HeadlessGui()
    {
        gui_state = saved;
        host_reset();
    }
    HeadlessGui(const HeadlessGui &) = delete;
    HeadlessGui &operator=(const HeadlessGui &) = delete;
};
