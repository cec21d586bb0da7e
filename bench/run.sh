#!/usr/bin/env bash
echo "No benchmark exists yet."
