#pragma once

#include <cstddef>
#include <string>

// Model texts that grow linearly with their size parameter; the last model of each text is the
// one a load evaluates.
namespace velmora::benchmarks {

// `size` small models and one assembly holding one attribute of each.
std::string manyModels(std::size_t size);
// The same models with the assembly first: one large model, then many small ones (a load
// evaluates the last part).
std::string assemblyFirst(std::size_t size);
// One model whose `size` attributes each read the one before.
std::string dependencyChain(std::size_t size);
// One model with `size` independent pairs of attributes.
std::string wideModel(std::size_t size);
// `size` inheritance chains, each `inheritanceDepth` models deep, and one model holding the
// most derived model of every chain.
std::string deepInheritance(std::size_t size);

// One chain of `size` models, each extending the one before with a member of its own: from
// some 500 models on deeper than a load takes, so that the load refuses it.
std::string tooDeepChain(std::size_t size);

// One model with `size` vectors made, added, multiplied and measured by Math natives.
std::string mathModel(std::size_t size);
// The same members as mathModel computed on Reals alone, for a load without the built-in
// bundles.
std::string plainModel(std::size_t size);
// A Physics3D system holding `size` rigid bodies in sub-systems of bodiesPerGroup, each body
// with a box of one shared const material; the model files fill every other field.
std::string systemModel(std::size_t size);
// A model of Real members, as many lines as systemModel(size), for a load without the built-in
// bundles.
std::string plainSystemModel(std::size_t size);

constexpr std::size_t inheritanceDepth = 32;
constexpr std::size_t bodiesPerGroup = 16;

} // namespace velmora::benchmarks
