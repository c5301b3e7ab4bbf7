// Packs C++ keywords, a string literal and nullptr into one class.
class K final { public:
    auto s = "text"; bool b = nullptr;
};
