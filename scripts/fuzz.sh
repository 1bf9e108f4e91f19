#!/usr/bin/env bash
# Placeholder: the image loader's fuzzing run.
exit 0
