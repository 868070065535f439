#pragma once

#include <exception>
#include <string>

// The base of every error the core throws. what() is the text the user sees.
class CoreError : public std::exception
{
public:
    const std::string &description() const { return m_description; }
    const char *what() const noexcept override { return m_description.c_str(); }

protected:
    explicit CoreError(std::string description) : m_description(std::move(description)) {}

private:
    std::string m_description;
};

// An error of one layer: a case of that layer's enumeration and the name or text it carries.
template <typename KindType> class TypedError : public CoreError
{
public:
    using Kind = KindType;

    Kind kind() const { return m_kind; }
    // The name or text the case carries; empty for cases without one.
    const std::string &detail() const { return m_detail; }

protected:
    TypedError(Kind kind, std::string detail, std::string description)
        : CoreError(std::move(description)), m_kind(kind), m_detail(std::move(detail))
    {
    }

private:
    Kind m_kind;
    std::string m_detail;
};
