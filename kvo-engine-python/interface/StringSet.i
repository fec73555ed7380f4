// A set of texts, which the system's export names engine objects against. Python sees a set of
// str: len(), `in`, iteration, add (`insert`, true when the text was new, or `append`), `erase`
// (the count removed), `count`, `clear`, `swap`, `size`, `empty`, and indexing in the set's own
// order. The set's native iterators are not handed out: one knows nothing of the set it points
// into, which a change or the set's end leaves it pointing past. Iteration runs over the texts
// the set holds when it starts.

%include <std_string.i>

#define SWIG_NO_EXPORT_ITERATOR_METHODS
%include <std_unordered_set.i>

%extend std::unordered_set< std::string > {
    PyObject* __iter__() const
    {
        PyObject* texts = PyTuple_New(static_cast<Py_ssize_t>($self->size()));
        Py_ssize_t index = 0;
        for (const std::string& text : *$self) {
            PyObject* item = texts ? SWIG_From_std_string(text) : nullptr;
            if (item == nullptr) {
                Py_XDECREF(texts);
                return nullptr;
            }
            PyTuple_SET_ITEM(texts, index++, item);
        }
        PyObject* iterator = texts ? PyObject_GetIter(texts) : nullptr;
        Py_XDECREF(texts);
        return iterator;
    }
    bool insert(const std::string& text) { return $self->insert(text).second; }
}

%template(StringSet) std::unordered_set< std::string >;
