"""Python classes over the flat functions of the _kestrix module.

At import, one class is built per registered class of the module: methods
from the ``<Class>_<method>`` functions, bases from the library's class
relations, ``__destroy__`` from ``delete_<Class>``, construction through
``new_<Class>`` and ``<Class>_init``. Exception classes derive from
``Exception``. Each class is then handed to ``<Class>_register``, so that
results and raised errors arrive as its instances. Free functions,
constants and ``cvar`` are re-exported as they are.
"""

import sys

import _kestrix

_runtime = sys.modules["_kestrix_runtime_v2"]
_convention = _runtime.flat_convention

_EXCEPTION_ROOT = "KestrixAPIException"


def _class_names(module):
    suffix = "_register"
    return sorted(name[: -len(suffix)] for name in vars(module) if name.endswith(suffix))


def _owner(name, known):
    """The longest class name that ``name`` starts with, followed by "_"."""
    end = name.rfind("_")
    while end > 0:
        prefix = name[:end]
        if prefix in known:
            return prefix
        end = name.rfind("_", 0, end)
    return None


def _make_method(function, convention):
    if convention == "noargs":
        return staticmethod(function)  # a class-level function such as Kestrix_InstanceGet
    if convention == "o":
        def method(self):
            return function(self)
    else:
        def method(self, *args):
            return function(self, *args)
    method.__name__ = function.__name__
    method.__doc__ = function.__doc__
    return method


def _make_init(name, new, init):
    def __init__(self, *args):
        init(self, new(*args))
    __init__.__qualname__ = name + ".__init__"
    return __init__


def _no_constructor(name):
    def __init__(self, *args, **kwargs):
        raise AttributeError("No constructor defined for " + name)
    return __init__


def _repr(self):
    return "<%s.%s; %r>" % (__name__, type(self).__name__, getattr(self, "this", None))


def _iter_self(self):
    return self


def _exception_str(self):
    return _kestrix.KestrixAPIException_what(self)


def _build(module):
    names = _class_names(module)
    known = set(names)
    relations = getattr(_runtime, "class_bases", {})

    members = {name: {} for name in names}
    free = {}
    hooks = ("_register", "_init")
    for attr, value in vars(module).items():
        if not callable(value) or isinstance(value, type):
            continue
        if attr.startswith("new_") and attr[4:] in known or attr.startswith("delete_") and attr[7:] in known:
            continue
        owner = _owner(attr, known)
        if owner is None:
            free[attr] = value
        elif attr[len(owner):] not in hooks:
            convention = _convention(value)
            members[owner][attr[len(owner) + 1:]] = _make_method(value, convention)
            if convention == "noargs":
                free[attr] = value

    built = {}

    def build(name):
        if name in built:
            return built[name]
        bases = tuple(build(b) for b in relations.get(name, ()) if b in known)
        if name == _EXCEPTION_ROOT:
            bases = (Exception,)
        namespace = {"__module__": __name__, "__repr__": _repr}
        namespace.update(members[name])
        if "iterator" in members[name]:
            namespace["__iter__"] = namespace["iterator"]
        elif "__next__" in members[name]:
            namespace["__iter__"] = _iter_self  # an iterator is its own iterable
        new = getattr(module, "new_" + name, None)
        init = getattr(module, name + "_init", None)
        namespace["__init__"] = _make_init(name, new, init) if new and init else _no_constructor(name)
        destroy = getattr(module, "delete_" + name, None)
        if destroy is not None:
            namespace["__destroy__"] = destroy
        cls = type(name, bases or (object,), namespace)
        if issubclass(cls, BaseException):
            cls.__str__ = _exception_str
        built[name] = cls
        return cls

    for name in names:
        build(name)
    for name in names:
        getattr(module, name + "_register")(built[name])
    return built, free


_classes, _free = _build(_kestrix)
globals().update(_classes)
globals().update(_free)
globals().update({k: v for k, v in vars(_kestrix).items() if isinstance(v, int) and not isinstance(v, bool)})
cvar = _kestrix.cvar

__all__ = sorted(list(_classes) + list(_free) + ["cvar"])
