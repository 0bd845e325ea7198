// Binding a statement's parameters in one call, and running it: the
// history's statements take many, each bound by its place.
#pragma once
#include "history/db.h"

#include <optional>
#include <string>
#include <type_traits>

struct NullArg {};

template <class T>
DbResult BindOne(Stmt& st, int i, const T& v)
{
    if constexpr (std::is_same_v<T, NullArg>)
        return st.BindNull(i);
    else if constexpr (std::is_same_v<T, std::string>)
        return st.Bind(i, v);
    else if constexpr (std::is_floating_point_v<T>)
        return st.Bind(i, double(v));
    else
        return st.Bind(i, int64_t(v));
}

template <class T>
DbResult BindOne(Stmt& st, int i, const std::optional<T>& v)
{
    return v ? BindOne(st, i, *v) : st.BindNull(i);
}

// Binds the arguments to ?1, ?2, ... in order.
template <class... A>
DbResult BindAll(Stmt& st, const A&... a)
{
    DbResult r;
    int i = 0;
    ((r.ok() ? (void)(r = BindOne(st, ++i, a)) : (void)0), ...);
    return r;
}

// Binds, runs a statement that gives no rows and readies it for the next run.
template <class... A>
DbResult RunWith(Stmt& st, const A&... a)
{
    DbResult r = BindAll(st, a...);
    if (r.ok())
        r = st.Step();
    st.Reset();
    return r;
}
