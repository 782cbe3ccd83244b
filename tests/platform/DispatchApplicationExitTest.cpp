// A program of its own: it needs an application that it destroys itself, which a test fixture's shared one isn't.
#include "platform/Dispatch.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <thread>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::atomic<bool> finished = false;
    {
        QGuiApplication app(argc, argv);
        std::latch started(1);
        // The font controller's way: a slow background listing that is still inside Qt when the program quits.
        platform::DispatchQueue::global().async([&] {
            started.count_down();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            (void)QFontDatabase::families();
            finished = true;
        });
        started.wait();
    }
    if (!finished) {
        std::fprintf(stderr, "a background block was still running after the application was destroyed\n");
        return 1;
    }
    return 0;
}
