#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Each test folder builds one executable; every test class in it registers itself here
// with LM_REGISTER_TEST(Class), and the shared main runs them all in turn.
struct LMTestEntry {
    const char *name;
    std::function<std::unique_ptr<QObject>()> make;
};

std::vector<LMTestEntry> &lmTestRegistry();

struct LMTestRegistrar {
    LMTestRegistrar(const char *name, std::function<std::unique_ptr<QObject>()> make)
    {
        lmTestRegistry().push_back({name, std::move(make)});
    }
};

#define LM_REGISTER_TEST(Class)                                                         \
    static const LMTestRegistrar lmRegistrar_##Class(#Class,                             \
        [] { return std::unique_ptr<QObject>(new Class); })
