#pragma once

#include <exception>
#include <string>

namespace kivo::api {

// The platform client's failure: an endpoint label and what went wrong. Its text form is the
// cause alone.
class ApiClientError : public std::exception {
public:
    explicit ApiClientError(std::string cause) : cause_(std::move(cause)) {}
    const std::string& cause() const { return cause_; }
    const char* what() const noexcept override { return cause_.c_str(); }

private:
    std::string cause_;
};

}  // namespace kivo::api
