1; % velostep calls that the matrix library's report ends leave nothing behind:
   % the process does not grow across many of them.

function kb = resident_kb ()
  % The resident size of this process in KB (Linux /proc, 4 KB pages).
  fid = fopen ('/proc/self/statm', 'r');
  pages = fscanf (fid, '%d', 2);
  fclose (fid);
  kb = pages(2) * 4;
end

function failing_calls (count, X, P)
  % count calls of velostep that end in the library's report; its warning
  % text is captured and dropped.
  for k = 1:count
    evalc ('y = velostep (X, P, 1, 1, 0.01);', '');
  end
end

P = robot_params ('test');
P([1 10]) = 0;   % the first column of the mass matrix is zero: singular
X = [0.5; -0.2; 0.3; 1.2; 0.8; 0.05; 0.02];

try
  y = velostep (X, P, 1, 1, 0.01);
  error ('a singular mass matrix did not end the call');
catch err
  if ~strcmp (err.message, 'velostep: Aborting...')
    error ('expected the library''s "Aborting...", got "%s"', err.message);
  end
end

% The eight work records of a step take about 1.5 KB of heap; kept by every
% failing call they grew the process by some 29 MB over the 20000 calls
% below.  After a warm-up that lets Octave's own error handling reach its
% steady size, the allowance of 1 MB (about 50 bytes a call) is room for
% the heap's growth in steps, and below what even one leaked 2 x 2 record
% per call would add (about 100 bytes a call, 2 MB).
failing_calls (2000, X, P);
before = resident_kb ();
failing_calls (20000, X, P);
growth = resident_kb () - before;
fprintf ('resident size grew by %d KB over 20000 failing calls\n', growth);
if growth > 1024
  error ('20000 failing calls grew the process by %d KB', growth);
end

% And velostep still steps afterwards.
P(1) = 0.05;
y = velostep (X, P, 1, 1, 0.01);
if ~isequal (size (y), [7 1]) || ~all (isfinite (y))
  error ('velostep no longer steps after the failing calls');
end
