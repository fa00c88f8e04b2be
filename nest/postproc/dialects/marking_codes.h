#pragma once
// The line-marking codes as the Burny family writes them (Farley too): each
// code once per change of state, the offset codes split at commas, with
// the torch height frozen around the offset when marking asks for it.
namespace korv {

class NestPostProcessor;

void SwitchLineOffset(NestPostProcessor& pp, int on);
void SwitchLineOn(NestPostProcessor& pp);
void SwitchLineOff(NestPostProcessor& pp);

}  // namespace korv
