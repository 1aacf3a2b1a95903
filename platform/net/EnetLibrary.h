#pragma once
// ENet must be initialised once per process before any host exists; clients and servers hold a
// reference for as long as they live.
namespace vorn {

class EnetLibrary {
public:
    EnetLibrary();
    ~EnetLibrary();
    EnetLibrary(const EnetLibrary&) = delete;
    EnetLibrary& operator=(const EnetLibrary&) = delete;
    bool Ok() const { return ok; }

private:
    bool ok = false;
};

}  // namespace vorn
