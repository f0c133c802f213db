#pragma once
#include <memory>

// The process-wide instance of a service: made on first use, destroyed when
// asked (at exit, in the services' fixed exit order), made afresh if used
// again. One per type; its instance() and destroyInstance() forward here.
template <class T>
class ServiceHolder {
public:
    static T* get()
    {
        std::unique_ptr<T>& held = slot();
        if (!held) held = std::make_unique<T>();
        return held.get();
    }
    static void destroy() { slot().reset(); }

private:
    static std::unique_ptr<T>& slot()
    {
        static std::unique_ptr<T> held;
        return held;
    }
};
