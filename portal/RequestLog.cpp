/*
 * Records each request as one JSON line in a file and lets callers empty or read that file.
 * Append, Clear and Read all take the same mutex, so a line is never written while the file is
 * truncated or read.
 */
#include "RequestLog.h"

#include "JsonText.h"

#include <fstream>
#include <sstream>

void RequestLog::Append(const httplib::Request& req) {
    std::string target = req.target;
    // Splits at the first '?', so "/a?x=1?y" gives the path "/a" and the query "x=1?y"; with no
    // '?' the query is empty.
    auto q = target.find('?');
    std::string path = q == std::string::npos ? target : target.substr(0, q);
    std::string query = q == std::string::npos ? std::string() : target.substr(q + 1);
    std::string line = "{\"method\":" + JsonString(req.method) + ",\"path\":" + JsonString(path) +
                       ",\"query\":" + JsonString(query) + ",\"target\":" + JsonString(target) +
                       ",\"headers\":{";
    bool first = true;
    for (const auto& [name, value] : req.headers) {
        // These are connection details that httplib stores among the headers, not headers the
        // client sent. A repeated header gives a repeated key in the object.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        if (!first) line += ",";
        first = false;
        line += JsonString(name) + ":" + JsonString(value);
    }
    line += "}}\n";
    // The line is built before locking, so the lock covers only the write, and concurrent appends
    // never interleave within a line.
    std::lock_guard<std::mutex> l(m_mutex);
    std::ofstream out(m_path, std::ios::app | std::ios::binary);
    out << line;
}

void RequestLog::Clear() {
    std::lock_guard<std::mutex> l(m_mutex);
    // Opening with trunc empties the file, and creates it if it is missing.
    std::ofstream out(m_path, std::ios::trunc | std::ios::binary);
}

std::string RequestLog::Read() const {
    std::lock_guard<std::mutex> l(m_mutex);
    // A missing file reads as empty text.
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
